#pragma once

#include "platform/data/MemTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;
struct ReportSources;

// Last.xml: the copy of the order list (every procedure line of V_DAILY, by
// LabID) that the order list report prints, so that the list that was sent
// can still be printed after the local list has been cleared.

// The file in the program folder (an existing file of that name in another
// case is the same file).
QString LastListPath(const QString& programFolder);

// LIST.TIME's form of a moment: "Jan/15/2024 02:05 pm".
QString ListTimeText(const QDateTime& moment);

// Copies the local list's procedure lines to Last.xml, replacing the file
// in one step and reading it back, then stamps LIST.TIME with the clock's
// time. An empty local list changes nothing (the previous copy stays) and
// gives false. Throws KestrovaError when the file cannot be written or read
// back whole; LIST.TIME is then left as it was.
// With `onlyLabIds` only the lines of those patients are copied: after a
// send, the final list shows what the laboratory received and not the
// lines of a patient that stayed behind.
bool SaveLastList(const ReportSources& sources,
                  const std::optional<QList<int>>& onlyLabIds = std::nullopt);

// The saved list; throws KestrovaError when no list has been saved yet or
// the file cannot be read.
MemTable LoadLastList(const QString& programFolder);

// Last-<ORDERID>.xml: the list a confirmed send saved, kept under its order
// id so that its final list can be printed again whatever is saved to
// Last.xml later. An order id is letters and digits (15 at most);
// anything else is refused with KestrovaError before it becomes part of a
// path.
QString SentListPath(const QString& programFolder, const QString& orderId);
// Copies Last.xml to the order id's file, replacing it in one step; throws
// KestrovaError when it cannot be written.
void KeepSentList(const QString& programFolder, const QString& orderId);
// The list kept under the order id: the copy the database holds (kept by
// the send of any workstation that shares it), else this program folder's
// Last-<ORDERID>.xml (lists sent before the database kept them); throws
// KestrovaError when there is neither.
MemTable LoadSentList(const Database& db, const QString& programFolder, const QString& orderId);

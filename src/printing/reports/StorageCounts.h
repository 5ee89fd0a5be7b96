#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The order list's count of procedures by storage code ("A" ambient, "F"
// frozen, "R" refrigerated, "-" other) with their total. Codes compare
// without regard to case.
class StorageCounts
{
public:
    // Starts over: TOTAL and every storage code of the catalogue at 0.
    void reset(const QStringList& catalogueCodes);
    // One more procedure of the code (a code not yet known starts at 1).
    void add(const QString& storageCode);
    // The count of a code as text; empty for a code never seen.
    QString countText(const QString& code) const;
    int total() const;

    // The counts row of the totals table: "Count <A>", "Count <F>",
    // "Count <R>", then "Others <->" with "TOTAL <n>" on the next line of
    // the same cell when there are others, else "TOTAL <n>".
    QStringList countsRow() const;

private:
    qsizetype find(const QString& code) const;

    QList<QPair<QString, int>> counts_;
};

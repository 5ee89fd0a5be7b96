#pragma once

#include <QDate>
#include <QSet>
#include <QString>

// SPECIMEN_IDS.TXT in the program folder: the specimen ids this workstation
// handed out, as "DATE PREFIX SLOT" lines (the day as yyyy-MM-dd, the
// workstation number and day count of the id, and its four index digits). A line is on the disk
// before its id is used, and the file lives beside the database, not in it, so that a database made
// anew the same day, or more than 10,000 patients in a day, never hand out an id twice. Lines of
// other days are dropped when the next id is written.
class SpecimenIdJournal
{
public:
    explicit SpecimenIdJournal(const QString& exeDir);

    static QString fileName() { return QStringLiteral("SPECIMEN_IDS.TXT"); }

    // The slots used under the prefix.
    QSet<int> usedSlots(const QString& prefix) const;
    // Writes the slot under the prefix and waits until it is on the disk;
    // throws KestrovaError when it cannot be written.
    void record(const QDate& day, const QString& prefix, int slot);

private:
    QString path_;
    QString exeDir_;
};

#pragma once

#include <QList>
#include <QString>

// Brings the program's database up to date. Each numbered step adds what
// an older file lacks; a probe tells whether the step is needed: one column
// (of PATFILE for steps 1-3, of the import's file record for step 4, of the
// workstations' own settings for step 6), or the comment that step 5 leaves
// on GET_BARCODES after redefining the label and export procedures.
// The upgrade always works on its own connection to the file it is given.
class SchemaUpgrade
{
public:
    // The steps are numbered 1 to StepCount and run in that order.
    static constexpr int StepCount = 9;

    SchemaUpgrade(const QString& databasePath, const QString& user, const QString& password);

    // Runs step 1 to StepCount when its probe is missing, as one
    // transaction. A statement the server rejects ends the step with a
    // KestrovaError and undoes the statements of the step already run, so
    // the next run finds the probe column still missing and runs it again.
    void UpgradeStep(int step);

    // True once a step found its probe missing and began its script.
    bool upgraded() const { return upgraded_; }

    // The SQL text of a step (1 to StepCount) or of the base schema (0).
    static QString scriptText(int step);

    // Makes a new database at the current schema: the base schema and every
    // step, run through the same script runner. A file is built under
    // another name and renamed into place when complete; a database on a
    // server is removed again when its build fails. Either way a failed
    // build leaves nothing behind.
    static void CreateDatabase(const QString& databasePath, const QString& user,
                               const QString& password);

    // Brings the database up to date as a start does: steps 1 to
    // StepCount in order, each deciding by its probe, while holding the
    // UpgradeLock, so that workstations sharing the database take turns.
    // Returns the steps that ran (none for a database that is up to date).
    static QList<int> UpgradeDatabase(const QString& databasePath, const QString& user,
                                      const QString& password);

private:
    QString path_;
    QString user_;
    QString password_;
    bool upgraded_ = false;
};

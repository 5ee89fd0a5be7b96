#pragma once

#include <QString>

// Brings the local database file up to date. Each numbered step adds what
// an older file lacks; a probe for one column of PATFILE tells whether the
// step is needed. The upgrade always works on its own connection to the
// file it is given.
class SchemaUpgrade
{
public:
    SchemaUpgrade(const QString& databasePath, const QString& user, const QString& password);

    // Runs step 1, 2 or 3 when its probe column is missing. A statement the
    // server rejects ends the step with a KestrovaError; statements already
    // run stay done.
    void UpgradeStep(int step);

    // True once a step found its column missing and began its script.
    bool upgraded() const { return upgraded_; }

    // The probe column of a step.
    static QString probeColumn(int step);
    // The SQL text of a step (1-3) or of the base schema (0).
    static QString scriptText(int step);

    // Makes a new database file at the current schema: the base schema and
    // every step, run through the same script runner.
    static void CreateDatabase(const QString& databasePath, const QString& user,
                               const QString& password);

private:
    QString path_;
    QString user_;
    QString password_;
    bool upgraded_ = false;
};

/*
 * Reads and writes configuration values. Workstation keys go to this workstation's rows of
 * WORKSTATION_CONFIG, and every other key goes to the shared CONFIG table. Before any workstation
 * key is read or written, TakeSharedSettings copies that workstation's keys from CONFIG and
 * records the workstation in WORKSTATIONS. A cached flag then skips this until the workstation
 * number changes. The number is read lazily from the deployment settings unless setWorkstation
 * gave one.
 */
#include "app/ConfigStore.h"

#include "app/DeploymentSettings.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QThread>
#include <optional>

void ConfigStore::setWorkstation(const QString& workstationNo)
{
    // Switching to a different number clears the taken flag, so the next workstation-key access
    // copies settings for the new workstation.
    const QString number = workstationNo.trimmed();
    if (workstation_ != number)
        settingsTaken_ = false;
    workstation_ = number;
}

QString ConfigStore::workstation() const
{
    // Only the first call reads the deployment settings; the trimmed number is cached, an empty
    // one included.
    if (!workstation_)
        workstation_ = DeploymentSettings::load(programFolder()).workstationNo.trimmed();
    return *workstation_;
}

void ConfigStore::TakeSharedSettings() const
{
    if (settingsTaken_)
        return;
    const QString ws = workstation();
    const QString entered =
        QStringLiteral("SELECT 1 AS FOUND FROM WORKSTATIONS WHERE WORKSTATION=?");
    // A row in WORKSTATIONS means the copy was already done, by this process or another.
    if (!db_.select(entered, {ws}).isEmpty()) {
        settingsTaken_ = true;
        return;
    }
    // A transaction is opened only when none is running, so the copies and the WORKSTATIONS row
    // commit together; inside a caller's transaction, the caller commits.
    std::optional<Transaction> own;
    if (!db_.inTransaction())
        own.emplace(db_);
    try {
        // Each insert copies one key from CONFIG only where the workstation has no row for it yet,
        // so values it already has stay.
        for (const ConfigKey& key : Config::WorkstationKeys)
            db_.execute(QStringLiteral("INSERT INTO WORKSTATION_CONFIG (WORKSTATION, VNAME, "
                                       "VVALUE, VARINI) SELECT ?, C.VNAME, C.VVALUE, C.VARINI "
                                       "FROM CONFIG C WHERE C.VNAME=? AND NOT EXISTS (SELECT 1 "
                                       "FROM WORKSTATION_CONFIG W WHERE W.WORKSTATION=? AND "
                                       "W.VNAME=C.VNAME)"),
                        {ws, key.text(), ws});
        db_.execute(QStringLiteral("INSERT INTO WORKSTATIONS (WORKSTATION, SETTINGS_TAKEN) "
                                   "VALUES (?, CURRENT_TIMESTAMP)"),
                    {ws});
        if (own)
            own->commit();
    } catch (const KestrovaError&) {
        // another process of this workstation (the program and the tool)
        // entered it first: its values are the ones taken
        if (!own)
            throw;
        own.reset();
        // With the own transaction ended, the error is rethrown only when still no WORKSTATIONS
        // row exists.
        if (db_.select(entered, {ws}).isEmpty())
            throw;
    }
    settingsTaken_ = true;
}

QString ConfigStore::GetConfig(const QString& key, const QString& defaultValue) const
{
    // The key travels as a bound parameter, so a quote in it is harmless.
    ResultRows r;
    if (Config::IsWorkstationKey(key)) {
        TakeSharedSettings();
        r = db_.select(QStringLiteral("SELECT VVALUE FROM WORKSTATION_CONFIG W WHERE "
                                      "W.WORKSTATION=? AND W.VNAME=?"),
                       {workstation(), key});
    } else {
        r = db_.select(QStringLiteral("SELECT * FROM CONFIG C WHERE C.VNAME=?"), {key});
    }
    const QString value = r.isEmpty() ? QString() : r.value(0, QStringLiteral("VVALUE")).toString();
    // A value of only blanks counts as unset: "  " gives defaultValue.
    if (value.trimmed().isEmpty())
        return defaultValue;
    return value;
}

QString ConfigStore::GetConfigText(const QString& key) const
{
    ResultRows r;
    if (Config::IsWorkstationKey(key)) {
        TakeSharedSettings();
        r = db_.select(QStringLiteral("SELECT VARINI FROM WORKSTATION_CONFIG W WHERE "
                                      "W.WORKSTATION=? AND W.VNAME=?"),
                       {workstation(), key});
    } else {
        r = db_.select(QStringLiteral("SELECT VARINI FROM CONFIG C WHERE C.VNAME=?"), {key});
    }
    // No trimming and no default here: a missing row gives an empty text.
    return r.isEmpty() ? QString() : r.value(0, QStringLiteral("VARINI")).toString();
}

QString ConfigStore::workstationValueWrite()
{
    return QStringLiteral("UPDATE OR INSERT INTO WORKSTATION_CONFIG (WORKSTATION, VNAME, VVALUE, "
                          "VARINI) VALUES (?, ?, ?, ?) MATCHING (WORKSTATION, VNAME)");
}

void ConfigStore::AddConfig(const QString& key, const QString& value, const QString& text)
{
    if (Config::IsWorkstationKey(key)) {
        TakeSharedSettings();
        // The program and kestrova-cli of one workstation both write its
        // rows (LAST.LABID for every new patient): a write that met the
        // other's is made again on the value it committed.
        for (int attempt = 1;; ++attempt) {
            try {
                db_.execute(workstationValueWrite(), {workstation(), key, value, text});
                return;
            } catch (const UpdateConflict&) {
                // Five attempts in all, waiting 20, 40, 60 and 80 ms between them; the fifth
                // conflict is rethrown.
                if (attempt >= 5)
                    throw;
                QThread::msleep(20 * attempt);
            }
        }
    }
    db_.executeProcedure(QStringLiteral("ADD_CONFIG"), {key, value, text});
}

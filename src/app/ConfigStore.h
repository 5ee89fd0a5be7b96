#pragma once

#include "app/ConfigKeys.h"
#include "platform/core/SettingValues.h"

#include <QString>
#include <optional>

class Database;

// The key/value configuration table CONFIG. Each call runs one statement
// and is committed at once (or with the transaction open on the
// connection). The program names keys with the constants of ConfigKeys.h;
// keys given as text serve the command-line tool and the laboratory's
// configuration download, which bring their own names.
//
// The keys of one workstation (Config::WorkstationKeys) are read and
// written in WORKSTATION_CONFIG under this workstation's number instead,
// so workstations that share a database keep their own printers, import
// folder and proxy. Before it first touches one of them, the store makes
// sure this workstation has taken the values CONFIG held for them as its
// own (TakeSharedSettings).
class ConfigStore
{
public:
    // The workstation is the program folder's (DEPLOYMENT.INI), read when
    // a workstation key is first used.
    explicit ConfigStore(Database& db) : db_(db) {}
    ConfigStore(Database& db, const QString& workstationNo) : db_(db)
    {
        setWorkstation(workstationNo);
    }

    // The workstation number whose keys the store works on.
    void setWorkstation(const QString& workstationNo);
    QString workstation() const;

    // Once per workstation and database: the values CONFIG holds for the
    // workstation keys become this workstation's own, where it has none
    // yet, and the workstation is entered in WORKSTATIONS, in one
    // transaction (or in the one open on the connection). Later calls find
    // it entered and do nothing; so does every later store of it.
    void TakeSharedSettings() const;

    // VVALUE of the key; the default when it is missing or only blanks,
    // otherwise the stored text itself, untrimmed.
    QString GetConfig(const QString& key, const QString& defaultValue = QString()) const;
    // The same with the key's catalogue default, or another one.
    QString GetConfig(const ConfigKey& key) const { return GetConfig(key.text(), key.fallback()); }
    QString GetConfig(const ConfigKey& key, const QString& defaultValue) const
    {
        return GetConfig(key.text(), defaultValue);
    }

    // VARINI of the key; empty when there is no row. No default.
    QString GetConfigText(const QString& key) const;
    QString GetConfigText(const ConfigKey& key) const { return GetConfigText(key.text()); }

    // Inserts or replaces the key through ADD_CONFIG.
    void AddConfig(const QString& key, const QString& value, const QString& text = QString());
    void AddConfig(const ConfigKey& key, const QString& value, const QString& text = QString())
    {
        AddConfig(key.text(), value, text);
    }

    // The statement AddConfig stores a workstation key with: its values are
    // the workstation, the key, VVALUE and VARINI. For a caller that runs
    // it in a transaction of its own, after TakeSharedSettings.
    static QString workstationValueWrite();

    // A flag: stored as "T" or "F"; only "T" reads as true.
    bool Flag(const ConfigKey& key) const { return IsFlagSet(GetConfig(key)); }
    void SetFlag(const ConfigKey& key, bool on) { AddConfig(key, FlagText(on)); }

private:
    Database& db_;
    mutable std::optional<QString> workstation_;
    mutable bool settingsTaken_ = false;
};

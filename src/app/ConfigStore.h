#pragma once

#include "app/ConfigKeys.h"
#include "platform/core/SettingValues.h"

#include <QString>

class Database;

// The key/value configuration table CONFIG. Each call runs one statement
// and is committed at once (or with the transaction open on the
// connection). The program names keys with the constants of ConfigKeys.h;
// keys given as text serve the command-line tool and the laboratory's
// configuration download, which bring their own names.
class ConfigStore
{
public:
    explicit ConfigStore(Database& db) : db_(db) {}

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

    // A flag: stored as "T" or "F"; only "T" reads as true.
    bool Flag(const ConfigKey& key) const { return IsFlagSet(GetConfig(key)); }
    void SetFlag(const ConfigKey& key, bool on) { AddConfig(key, FlagText(on)); }

private:
    Database& db_;
};

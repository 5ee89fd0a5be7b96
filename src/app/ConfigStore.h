#pragma once

#include <QString>

class Database;

// The key/value configuration table CONFIG. Each call runs one statement
// and is committed at once.
class ConfigStore
{
public:
    explicit ConfigStore(Database& db) : db_(db) {}

    // VVALUE of the key; the default when it is missing or only blanks,
    // otherwise the stored text itself, untrimmed.
    QString GetConfig(const QString& key, const QString& defaultValue = QString()) const;

    // VARINI of the key; empty when there is no row. No default.
    QString GetConfigText(const QString& key) const;

    // Inserts or replaces the key through ADD_CONFIG.
    void AddConfig(const QString& key, const QString& value, const QString& text = QString());

    // A flag: "T" or "F".
    void SetFlag(const QString& key, bool on)
    {
        AddConfig(key, on ? QStringLiteral("T") : QStringLiteral("F"));
    }
    bool Flag(const QString& key, const QString& defaultValue = QString()) const
    {
        return GetConfig(key, defaultValue) == QStringLiteral("T");
    }

private:
    Database& db_;
};

#include "app/ConfigStore.h"

#include "platform/db/Database.h"

QString ConfigStore::GetConfig(const QString& key, const QString& defaultValue) const
{
    // The key travels as a bound parameter, so a quote in it is harmless.
    const ResultRows r =
        db_.select(QStringLiteral("SELECT * FROM CONFIG C WHERE C.VNAME=?"), {key});
    const QString value = r.isEmpty() ? QString() : r.value(0, QStringLiteral("VVALUE")).toString();
    if (value.trimmed().isEmpty())
        return defaultValue;
    return value;
}

QString ConfigStore::GetConfigText(const QString& key) const
{
    const ResultRows r =
        db_.select(QStringLiteral("SELECT VARINI FROM CONFIG C WHERE C.VNAME=?"), {key});
    return r.isEmpty() ? QString() : r.value(0, QStringLiteral("VARINI")).toString();
}

void ConfigStore::AddConfig(const QString& key, const QString& value, const QString& text)
{
    db_.executeProcedure(QStringLiteral("ADD_CONFIG"), {key, value, text});
}

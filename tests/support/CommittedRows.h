#pragma once

#include "TestFolder.h"
#include "platform/db/Database.h"

#include <QStringList>

// The first column of a query as a second connection sees it: only what
// was committed.
inline QStringList CommittedValues(const QString& path, const QString& query)
{
    Database other;
    openTestDatabase(other, path);
    QStringList values;
    for (const QVariantList& row : other.select(query).rows)
        values << row[0].toString();
    return values;
}

/*
 * Wraps one forward-only QSqlQuery that is prepared at construction and rerun by execute. Any
 * refusal becomes a KestrovaError carrying the server's own text when it gave one.
 */
#include "platform/db/PreparedStatement.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QSqlError>

namespace {
QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}
} // namespace

PreparedStatement::PreparedStatement(Database& db, const QString& sql) : query_(db.handle())
{
    if (!db.isOpen())
        throw KestrovaError(QStringLiteral("The database is not open."));
    query_.setForwardOnly(true);
    if (!query_.prepare(sql))
        throw KestrovaError(errorText(query_.lastError()));
}

void PreparedStatement::execute(const QVariantList& values)
{
    // Values bind by position, so values[0] goes to the first "?".
    for (int i = 0; i < values.size(); ++i)
        query_.bindValue(i, values[i]);
    if (!query_.exec())
        throw KestrovaError(errorText(query_.lastError()));
}

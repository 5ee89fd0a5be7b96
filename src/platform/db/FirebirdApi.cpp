/*
 * Bridges Qt's Firebird driver and the Firebird client library. It pulls the raw attachment handle
 * out of the driver and turns a status vector into text. It then maps that text and its SQLCODE to
 * UpdateConflict or KestrovaError.
 */
#include "platform/db/FirebirdApi.h"

#include "platform/db/Database.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>

isc_db_handle FirebirdAttachment(Database& db)
{
    if (!db.isOpen() || !db.handle().driver())
        return 0;
    // The driver's handle arrives wrapped in a QVariant, and its bytes are read as an
    // isc_db_handle only when the type name or the size matches.
    const QVariant handle = db.handle().driver()->handle();
    // the driver hands it out as its own type name or as the integer it is
    if (handle.isValid() && (std::strcmp(handle.typeName(), "isc_db_handle") == 0 ||
                             handle.metaType().sizeOf() == int(sizeof(isc_db_handle))))
        return *static_cast<const isc_db_handle*>(handle.constData());
    return 0;
}

QString FirebirdStatusText(const ISC_STATUS* status)
{
    char buffer[1024];
    QString text;
    const ISC_STATUS* vector = status;
    // fb_interpret advances vector past each message and returns 0 after the last, so a vector
    // holding no message gives an empty text.
    while (fb_interpret(buffer, sizeof buffer, &vector)) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

bool IsFirebirdConflict(long sqlCode, const QString& text)
{
    if (sqlCode == -913)
        return true;
    return text.contains(QStringLiteral("update conflicts with concurrent update"),
                         Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("lock conflict on no wait transaction"),
                         Qt::CaseInsensitive);
}

void ThrowFirebirdStatus(const ISC_STATUS* status, const QString& prefix)
{
    const QString text = FirebirdStatusText(status);
    if (IsFirebirdConflict(isc_sqlcode(status), text))
        throw UpdateConflict(prefix + text);
    throw KestrovaError(prefix + text);
}

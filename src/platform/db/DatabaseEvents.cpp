/*
 * Connects a fixed list of Firebird event names on one Database to the posted signal. subscribe
 * hooks the driver's notification signal once and registers each name not yet registered. deliver
 * forwards only the listed names, because the driver reports every name subscribed on that
 * connection. unsubscribe, also run by the destructor, drops the listed names.
 */
#include "platform/db/DatabaseEvents.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QSqlDriver>
#include <QSqlError>

DatabaseEvents::DatabaseEvents(Database& db, QStringList names, QObject* parent)
    : QObject(parent), db_(db), names_(std::move(names))
{}

DatabaseEvents::~DatabaseEvents()
{
    unsubscribe();
}

void DatabaseEvents::subscribe()
{
    if (!db_.isOpen())
        throw KestrovaError(QStringLiteral("The database is not open."));
    QSqlDriver* driver = db_.handle().driver();
    // One connection per driver object: a reopened connection keeps it, so
    // the signal is connected once.
    connect(driver, &QSqlDriver::notification, this, &DatabaseEvents::deliver,
            Qt::UniqueConnection);
    const QStringList listening = driver->subscribedToNotifications();
    for (const QString& name : names_) {
        // Names the driver already listens for are skipped, so repeated subscribe calls do not
        // register a name twice.
        if (listening.contains(name))
            continue;
        if (!driver->subscribeToNotification(name))
            throw KestrovaError(QStringLiteral("Cannot listen for the database event %1: %2")
                                    .arg(name, driver->lastError().text()));
    }
}

void DatabaseEvents::unsubscribe()
{
    if (!db_.isOpen())
        return;
    QSqlDriver* driver = db_.handle().driver();
    const QStringList listening = driver->subscribedToNotifications();
    for (const QString& name : names_)
        if (listening.contains(name))
            driver->unsubscribeFromNotification(name);
}

bool DatabaseEvents::subscribed() const
{
    if (!db_.isOpen())
        return false;
    const QStringList listening = db_.handle().driver()->subscribedToNotifications();
    for (const QString& name : names_)
        if (!listening.contains(name))
            return false;
    return true;
}

void DatabaseEvents::deliver(const QString& name)
{
    // Other listeners on the same connection may have subscribed other names.
    if (names_.contains(name))
        Q_EMIT posted(name);
}

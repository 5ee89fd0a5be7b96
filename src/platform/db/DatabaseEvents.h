#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Database;

// Named events that the database posts (POST_EVENT in a trigger or a
// procedure) when a transaction that posted them commits, on every
// connection of every workstation that listens. The driver delivers them
// through the event loop of the thread that owns the connection; nothing
// is polled. A listener subscribes once the connection is open; closing the
// connection ends the subscriptions.
class DatabaseEvents : public QObject
{
    Q_OBJECT
public:
    DatabaseEvents(Database& db, QStringList names, QObject* parent = nullptr);
    ~DatabaseEvents() override;

    // Listens for the events on the open connection (again after it was
    // reopened); names already listened for stay as they are. Throws
    // KestrovaError when the connection is closed or the driver refuses.
    void subscribe();
    // Stops listening; nothing when not listening.
    void unsubscribe();
    bool subscribed() const;

Q_SIGNALS:
    // One of the names was posted by a committed transaction (of this
    // connection or of any other).
    void posted(const QString& name);

private:
    void deliver(const QString& name);

    Database& db_;
    QStringList names_;
};

#pragma once

#include "platform/core/Error.h"
#include "platform/data/MemTable.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// A statement that collided with another connection's change of the same
// rows (Firebird's deadlock, update conflict or lock conflict): nothing is
// wrong with the statement; its transaction must be undone and may be tried
// again (RetryOnConflict).
class UpdateConflict : public KestrovaError
{
public:
    using KestrovaError::KestrovaError;
};

// One row of a result: values by column position, names alongside.
struct ResultRows
{
    QStringList columns;        // upper-case column names, in order
    QVector<QVariantList> rows; // one list of values per row
    QVector<QMetaType> types;   // the driver's type of each column
    QVector<int> lengths;       // the driver's length of each column (-1 when unknown)

    int columnIndex(const QString& name) const; // -1 when absent; without regard to case
    QVariant value(int row, const QString& column) const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// A connection to a Firebird database through Qt SQL's QIBASE driver.
// A plain path opens the file with the embedded engine; "host:path" reaches a
// Firebird server. Every statement runs in its own transaction and is
// committed at once (auto-commit), except while a Transaction
// (platform/db/Transaction.h) is open on the connection: then its statements
// are kept or undone together. Values are always bound as parameters ("?"
// placeholders in order), never pasted into the text.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& spec) { spec_ = spec; }
    const QString& databaseName() const { return spec_; }
    void setCredentials(const QString& user, const QString& password);

    // Opens the connection; throws KestrovaError with the server's text.
    void open();
    // Opens this connection on the database and with the login of another
    // one: a second connection whose transactions are its own.
    void openLike(const Database& other);
    void close();
    bool isOpen() const;

    // Runs a statement that returns no rows.
    void execute(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns all its rows.
    ResultRows select(const QString& sql, const QVariantList& params = {}) const;
    // The same as an in-memory table with the columns' types, the form in
    // which a result is saved as a dataset document (Last.xml, BC.xml).
    MemTable selectTable(const QString& sql, const QVariantList& params = {}) const;
    // EXECUTE PROCEDURE name(?, ?, ...) with the values in order.
    void executeProcedure(const QString& name, const QVariantList& values = {});
    // SELECT * FROM name(?, ...) with the values in order.
    ResultRows selectProcedure(const QString& name, const QVariantList& values = {}) const;
    // The next value of a generator.
    qint64 nextGeneratorValue(const QString& generator);

    QSqlDatabase& handle() { return db_; }

    // True while a Transaction is open on the connection.
    bool inTransaction() const { return inTransaction_; }

    // Makes a new database file (embedded) or a database on a server, with
    // the UTF8 character set. Throws KestrovaError when Firebird refuses.
    static void create(const QString& spec, const QString& user, const QString& password,
                       int pageSize = 8192);
    // Removes a database with everything in it (a file, or a database on a
    // server). Throws KestrovaError with Firebird's text when it cannot.
    static void drop(const QString& spec, const QString& user, const QString& password);
    // True when the specification names a database on a server
    // ("host:path", "host/port:path") rather than a file on this machine.
    static bool namesServer(const QString& spec);

private:
    friend class Transaction;
    void beginTransaction();
    void endTransaction(bool commit);

    QString connectionName_;
    QString spec_;
    QString user_;
    QString password_;
    QSqlDatabase db_;
    bool inTransaction_ = false;
};

/*
 * Wraps a Qt SQL QIBASE connection to Firebird, and calls the Firebird client API directly to
 * create and drop databases. Each Database registers its own named connection; open checks the
 * spec, prepares the embedded engine and opens with UTF-8. Every statement goes through run, which
 * executes plain text or prepares it and binds values by position. Errors pass through throwError,
 * which turns Firebird collisions into UpdateConflict and everything else into KestrovaError, so
 * callers can retry only the former. A single flag tracks the transaction, and begin, end and
 * close keep it in step with the driver.
 */
#include "platform/db/Database.h"

#include "platform/core/Error.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/FirebirdApi.h"
#include "platform/db/SqlText.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <ibase.h>

namespace {
// Shared by all instances so each connection name is unique in Qt's process-wide connection
// registry.
QAtomicInt connectionCounter;

QString errorText(const QSqlError& e)
{
    // Prefers the server's own message, then Qt's combined text, then the driver's, each trimmed.
    // The result is empty only when all three are.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

bool isConflict(const QSqlError& e)
{
    // The native code arrives as text and is read as a number, 0 when it is not one. Together with
    // the server text it decides whether the failure is a collision.
    return IsFirebirdConflict(e.nativeErrorCode().toLong(), e.databaseText());
}

// The error of a statement as the exception callers tell apart.
[[noreturn]] void throwError(const QSqlError& e, const QString& prefix = QString())
{
    const QString text = prefix + errorText(e);
    if (isConflict(e))
        throw UpdateConflict(text);
    throw KestrovaError(text);
}

// A local file that the embedded engine may not open for this user ends
// the call with the reason.
void refuseForeignFile(const QString& spec)
{
    if (Database::namesServer(spec))
        return;
    if (const QString refusal = EmbeddedDatabaseRefusal(spec); !refusal.isEmpty())
        throw KestrovaError(refusal);
}

void addDpbText(QByteArray& dpb, char tag, const QString& value)
{
    // A parameter-buffer entry is the tag, one length byte, then the bytes, so the value is cut to
    // 255 bytes to fit that byte.
    const QByteArray bytes = value.toUtf8().left(255);
    dpb += tag;
    dpb += static_cast<char>(bytes.size());
    dpb += bytes;
}

// Blob columns of sub-type 0 arrive as bytes; the program treats them as
// text, stored UTF-8.
QVariant normalise(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v;
}
} // namespace

int ResultRows::columnIndex(const QString& name) const
{
    // Returns the first column whose name equals the given one, ignoring case, by a linear scan;
    // -1 when none does.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultRows::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    // An unknown column or an out-of-range row gives an invalid QVariant rather than throwing.
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(c);
}

// Each object takes the next counter value, giving the names kestrova-0, kestrova-1 and so on.
Database::Database()
    : connectionName_(QStringLiteral("kestrova-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

Database::~Database()
{
    close();
    // The handle is released before removeDatabase, because Qt expects no QSqlDatabase to refer to
    // a connection when it is removed.
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

void Database::setCredentials(const QString& user, const QString& password)
{
    user_ = user;
    password_ = password;
}

void Database::open()
{
    if (isOpen())
        return;
    if (spec_.trimmed().isEmpty())
        throw KestrovaError(
            QStringLiteral("No database is named: the connection cannot be opened."));
    // The embedded engine is prepared and the spec checked on every open, before the driver is
    // touched.
    PrepareEmbeddedEngine();
    refuseForeignFile(spec_);
    // The named connection is registered on the first open and reused on later ones.
    if (!db_.isValid())
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
    db_.setDatabaseName(spec_);
    db_.setUserName(user_);
    db_.setPassword(password_);
    // Asks the server for UTF-8, the encoding in which text and blob bytes are later decoded.
    db_.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db_.open())
        throw KestrovaError(QStringLiteral("Cannot open the database \"%1\": %2")
                                .arg(spec_, errorText(db_.lastError())));
}

void Database::openLike(const Database& other)
{
    // Only the spec and login are copied. The connection name stays this object's, so the two
    // connections keep separate transactions.
    close();
    spec_ = other.spec_;
    user_ = other.user_;
    password_ = other.password_;
    open();
}

void Database::close()
{
    if (db_.isValid() && db_.isOpen())
        db_.close();
    // Closing ends any transaction with the connection, so the flag is reset without a commit or
    // rollback.
    inTransaction_ = false;
}

bool Database::isOpen() const
{
    return db_.isValid() && db_.isOpen();
}

void Database::beginTransaction()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The database is not open."));
    // Transactions do not nest.
    if (inTransaction_)
        throw KestrovaError(QStringLiteral("A transaction is already open on this connection."));
    if (!db_.transaction())
        throw KestrovaError(
            QStringLiteral("Cannot begin a transaction: %1").arg(errorText(db_.lastError())));
    inTransaction_ = true;
}

void Database::endTransaction(bool commit)
{
    if (!inTransaction_)
        return;
    // The flag is cleared first, so a failed commit or rollback still leaves the connection out of
    // transaction mode. A commit that collides throws UpdateConflict through throwError.
    inTransaction_ = false;
    if (!(commit ? db_.commit() : db_.rollback()))
        throwError(db_.lastError(),
                   QStringLiteral("Cannot %1 the transaction: ")
                       .arg(commit ? QStringLiteral("commit") : QStringLiteral("roll back")));
}

// A selectable procedure reports its errors while its rows are fetched,
// which ends the rows early: that is an error, never a shorter result.
static void throwOnFetchError(const QSqlQuery& q)
{
    if (q.lastError().isValid())
        throwError(q.lastError());
}

static QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    if (!db.isValid() || !db.isOpen())
        throw KestrovaError(QStringLiteral("The database is not open."));
    QSqlQuery q(db);
    // Forward-only mode keeps the driver from caching rows that have already been read.
    q.setForwardOnly(true);
    // Without values the text goes to the server as it is: procedure bodies
    // hold ":NAME" variable references that must not be taken for
    // placeholders.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throwError(q.lastError());
        return q;
    }
    // With values, the statement is prepared and each value bound in order, one addBindValue per
    // "?".
    if (!q.prepare(sql))
        throwError(q.lastError());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throwError(q.lastError());
    return q;
}

void Database::execute(const QString& sql, const QVariantList& params)
{
    run(db_, sql, params);
}

ResultRows Database::select(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = run(db_, sql, params);
    ResultRows out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        // Column names are upper-cased so lookups and dataset field names agree whatever case the
        // driver reports.
        out.columns << rec.fieldName(i).toUpper();
        out.types << rec.field(i).metaType();
        out.lengths << rec.field(i).length();
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << normalise(q.value(i));
        out.rows << row;
    }
    // A row the server cannot deliver (a value too long for a procedure\'s
    // output, say) ends the fetch: that is an error, never a shorter result.
    throwOnFetchError(q);
    return out;
}

MemTable Database::selectTable(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = run(db_, sql, params);
    MemTable table = MemTable::fromQuery(q);
    throwOnFetchError(q);
    return table;
}

void Database::executeProcedure(const QString& name, const QVariantList& values)
{
    // The procedure name is placed into the text as given; only the values are bound.
    const QString sql =
        values.isEmpty()
            ? QStringLiteral("EXECUTE PROCEDURE %1").arg(name)
            : QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(name, SqlMarks(values.size()));
    execute(sql, values);
}

ResultRows Database::selectProcedure(const QString& name, const QVariantList& values) const
{
    const QString sql =
        values.isEmpty()
            ? QStringLiteral("SELECT * FROM %1").arg(name)
            : QStringLiteral("SELECT * FROM %1(%2)").arg(name, SqlMarks(values.size()));
    return select(sql, values);
}

qint64 Database::nextGeneratorValue(const QString& generator)
{
    // RDB$DATABASE holds a single row, so the select yields one value; an empty result is still
    // reported as an error.
    const ResultRows r =
        select(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator));
    if (r.rows.isEmpty())
        throw KestrovaError(QStringLiteral("Generator %1 gave no value.").arg(generator));
    return r.rows[0].value(0).toLongLong();
}

void Database::create(const QString& spec, const QString& user, const QString& password,
                      int pageSize)
{
    PrepareEmbeddedEngine();
    refuseForeignFile(spec);
    // The spec, login and page size are spliced into the statement text, each text part passed
    // through SqlString.
    const QByteArray sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 "
                                          "PAGE_SIZE %4 DEFAULT CHARACTER SET UTF8")
                               .arg(SqlString(spec), SqlString(user), SqlString(password))
                               .arg(pageSize)
                               .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Run with empty database and transaction handles, the statement creates the database and
    // leaves db attached to it; that attachment is detached afterwards.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw KestrovaError(QStringLiteral("Cannot create the database \"%1\": %2")
                                .arg(spec, FirebirdStatusText(status)));
    isc_detach_database(status, &db);
}

void Database::drop(const QString& spec, const QString& user, const QString& password)
{
    PrepareEmbeddedEngine();
    refuseForeignFile(spec);
    // The parameter buffer opens with its format byte, followed by the user and password entries.
    QByteArray dpb(1, static_cast<char>(isc_dpb_version1));
    addDpbText(dpb, isc_dpb_user_name, user);
    addDpbText(dpb, isc_dpb_password, password);
    const QByteArray name = spec.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()),
                            dpb.constData()) ||
        isc_drop_database(status, &db)) {
        // The status text is taken before detaching, since the detach writes into the same status
        // vector. db is non-zero only when the attach succeeded and the drop failed.
        const QString text = FirebirdStatusText(status);
        if (db)
            isc_detach_database(status, &db);
        throw KestrovaError(
            QStringLiteral("Cannot remove the database \"%1\": %2").arg(spec, text));
    }
}

bool Database::namesServer(const QString& spec)
{
    // A path on this machine has no colon before its first slash, or one
    // after a folder name ("/data/a:b"); "host/port:path" has one slash
    // before the colon, after the host.
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    // No colon, or a colon at index 0, means a local path.
    if (colon <= 0)
        return false;
    const qsizetype slash = spec.indexOf(QLatin1Char('/'));
    // "host:/db/a.fdb" has its first slash after the colon, so it names a server, and
    // "host/3050:/db" has one slash before the colon. "/data/a:b" starts with its slash and
    // "a/b/c:d" has two slashes before the colon, so both are local.
    return slash < 0 || slash > colon ||
           (slash > 0 && spec.left(colon).count(QLatin1Char('/')) == 1);
}

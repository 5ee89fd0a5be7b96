/*
 * Answers as the simulated laboratory web service. handle sends /_labsim/ control calls straight
 * to control, with no login check and no log entry. Every other request is logged and checked
 * against the Basic logins, except the server list and the help documents. It is then matched
 * against the queued faults and routed by the end of its path to ack, SELECT, SCRIPT or ORDER. A
 * matched fault can replace the answer with a redirect or a status, and its transport settings are
 * copied onto whatever reply results. Staff logins work on the shared database. Account logins
 * query and run scripts through a per-account connection opened on first use and kept, while
 * orders from both go to the shared database.
 */
#include "LabService.h"

#include "HelpPages.h"
#include "SqlStatements.h"
#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"
#include "platform/db/Transaction.h"
#include "platform/net/Compression.h"
#include "platform/net/FormEncoding.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Every plain answer, errors included, is UTF-8 text with its status; the HTTP layer adds the
// length and connection headers.
HttpReply textReply(int status, const QString& text)
{
    HttpReply r;
    r.status = status;
    r.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    r.body = text.toUtf8();
    return r;
}

// Field names are compared without case and the first match wins. A missing field reads as empty
// text, the same as an empty one.
QString field(const QList<FormField>& fields, const QString& name)
{
    for (const FormField& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.value;
    }
    return {};
}

bool endsWith(const QString& path, const char* tail)
{
    return path.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// Only "1" or "true" in any case, after trimming, count as set; "yes", "on" or any number other
// than 1 do not.
bool flag(const QList<FormField>& fields, const QString& name)
{
    const QString v = field(fields, name).trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The result with its CONFIRMATION_ID column (when it has one) turned into
// text holding `text` on every row, as a laboratory that stores something
// else than a number there would answer.
MemTable withConfirmationText(const MemTable& result, const QString& text)
{
    // Without such a column the result is returned unchanged. Otherwise the column becomes a
    // 40-character text field, and every other field and value is copied by position.
    const int column = result.fieldIndex(QStringLiteral("CONFIRMATION_ID"));
    if (column < 0)
        return result;
    MemTable changed;
    for (int i = 0; i < result.fieldCount(); ++i)
        changed.addField(i == column ? MemField::text(result.field(i).name, 40) : result.field(i));
    for (int row = 0; row < result.rowCount(); ++row) {
        QVariantList values;
        for (int i = 0; i < result.fieldCount(); ++i)
            values << (i == column ? QVariant(text) : result.value(row, i));
        changed.appendRow(values);
    }
    return changed;
}

// A statement prepared once and run for many rows (the lines of an order).
class Prepared
{
public:
    // A failed prepare or run throws KestrovaError, which order() turns into a 500 reply. The
    // statement stays prepared between runs, and values bind by position from 0.
    Prepared(QSqlDatabase& db, const QString& sql) : query_(db)
    {
        if (!query_.prepare(sql))
            throw KestrovaError(query_.lastError().text());
    }
    void run(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
        if (!query_.exec())
            throw KestrovaError(query_.lastError().text());
    }

private:
    QSqlQuery query_;
};

// "/help/NAME" anywhere in the path: the name; empty for other paths.
QString helpName(const QString& path)
{
    // The first "/help/" counts, and the 6 skips its length: "/x/help/images/tubes.png" gives
    // "images/tubes.png". A path ending in "/help/" also gives an empty name.
    const qsizetype at = path.indexOf(QLatin1String("/help/"));
    return at < 0 ? QString() : path.mid(at + 6);
}
} // namespace

LabService::LabService(Options options, Database* database)
    : options_(std::move(options)), database_(database)
{}

Database& LabService::databaseFor(const ServiceLogins::Login& login)
{
    // Staff share the service's own connection. An account's connection is opened on that
    // account's first request and kept in accountDatabases_ for later ones; account 12 connects as
    // LAB_ACCOUNT_12.
    if (login.staff)
        return *database_;
    std::unique_ptr<Database>& db = accountDatabases_[login.account];
    if (!db) {
        auto opened = std::make_unique<Database>();
        opened->setDatabaseName(database_->databaseName());
        // the embedded engine takes the user's name as given; the views and
        // grants of the laboratory's schema do the rest
        opened->setCredentials(QStringLiteral("LAB_ACCOUNT_%1").arg(login.account),
                               QStringLiteral("account"));
        opened->open();
        db = std::move(opened);
    }
    return *db;
}

void LabService::record(const HttpRequest& request, bool isAuthorized)
{
    // Each logged request becomes one JSON entry, kept in memory until a reset. The body is logged
    // raw and also as decoded name/value pairs.
    QJsonObject entry;
    entry[QStringLiteral("method")] = request.method;
    entry[QStringLiteral("path")] = request.path;
    entry[QStringLiteral("query")] = request.query;
    entry[QStringLiteral("authorized")] = isAuthorized;
    entry[QStringLiteral("hadCredentials")] = !request.header("Authorization").isEmpty();
    QJsonObject headers;
    for (const auto& [n, v] : request.headers) {
        // The credentials themselves stay out of the log.
        if (n.compare("Authorization", Qt::CaseInsensitive) == 0)
            headers[QString::fromLatin1(n)] = QString::fromLatin1(v.left(v.indexOf(' ')));
        else
            headers[QString::fromLatin1(n)] = QString::fromLatin1(v);
    }
    entry[QStringLiteral("headers")] = headers;
    entry[QStringLiteral("body")] = QString::fromLatin1(request.body);
    QJsonArray fields;
    for (const FormField& f : formDecode(request.body))
        fields.append(QJsonArray{f.name, f.value});
    entry[QStringLiteral("fields")] = fields;
    entry[QStringLiteral("time")] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    log_.append(entry);
}

std::optional<Fault> LabService::takeFault(const HttpRequest& request)
{
    // The first queued fault is used whose path is contained in the request path and whose SQL
    // text, when set, is contained in the request's SQL field, both compared without case. A
    // positive count goes down by one per use and the fault is dropped at zero. A count of zero or
    // less (-1 when none was given) never runs out.
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        Fault& f = faults_[i];
        if (!request.path.contains(f.path, Qt::CaseInsensitive))
            continue;
        if (!f.sql.isEmpty() && !field(formDecode(request.body), QStringLiteral("SQL"))
                                     .contains(f.sql, Qt::CaseInsensitive))
            continue;
        // A copy is returned because the entry may be removed just below.
        Fault copy = f;
        if (f.times > 0 && --f.times == 0)
            faults_.removeAt(i);
        return copy;
    }
    return std::nullopt;
}

HttpReply LabService::handle(const HttpRequest& request)
{
    // Control calls need no login and leave no log entry, so a test can read or reset the log
    // without changing it.
    if (request.path.startsWith(QLatin1String("/_labsim/")))
        return control(request);

    const bool isServerList = endsWith(request.path, "/servers_dns_emp.ini");
    const QString help = helpName(request.path);
    const std::optional<ServiceLogins::Login> login =
        options_.logins.check(request.header("Authorization"));
    // Every other request is logged before any refusal, together with whether its credentials
    // passed.
    record(request, login.has_value());
    // the server list and the help documents are public
    if (!isServerList && help.isEmpty() && !login) {
        HttpReply r = textReply(401, QStringLiteral("Authorization required"));
        r.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"VELTRAN\"")));
        r.keepAlive = true;
        return r;
    }

    const std::optional<Fault> fault = takeFault(request);
    HttpReply reply;
    // A fault's redirect wins over its status, and either wins over the normal routing. Otherwise
    // the fault only changes how the routed reply is sent.
    if (fault && !fault->location.isEmpty()) {
        reply = textReply(302, QString());
        reply.headers.append(
            qMakePair(QByteArray("Location"), QByteArray(fault->location.toUtf8())));
    } else if (fault && fault->status > 0) {
        reply = textReply(fault->status, QStringLiteral("Status %1 as asked").arg(fault->status));
    } else if (isServerList) {
        reply = textReply(200, options_.serverList);
    } else if (!help.isEmpty()) {
        reply = HelpPages::document(help).value_or(textReply(404, QStringLiteral("Not found")));
    } else if (endsWith(request.path, "/ack")) {
        reply = ack(request);
    } else if (endsWith(request.path, "/SELECT")) {
        // Public paths are caught by the two branches above, so only requests with a valid login
        // reach these branches and *login is set.
        reply = select(request, fault, *login);
    } else if (endsWith(request.path, "/SCRIPT")) {
        reply = script(request, *login);
    } else if (endsWith(request.path, "/ORDER")) {
        reply = order(request, fault, *login);
    } else {
        reply = textReply(404, QStringLiteral("Not found"));
    }
    // The transport settings are copied as they are, so a fault matched only for its delay also
    // sets drop, chunked and the others to its own default values. empty clears the body after
    // everything else.
    if (fault) {
        reply.delayMs = fault->delayMs;
        reply.drop = fault->drop;
        reply.chunked = fault->chunked;
        reply.gzipEncoded = fault->gzipEncoded;
        reply.trickleMs = fault->trickleMs;
        if (fault->empty)
            reply.body.clear();
    }
    return reply;
}

HttpReply LabService::ack(const HttpRequest& request)
{
    const QList<FormField> fields = formDecode(request.body);
    // Replies "ACK <ID> <local time>", with an empty ID when the field is absent.
    return textReply(200, QStringLiteral("ACK %1 %2")
                              .arg(field(fields, QStringLiteral("ID")),
                                   QDateTime::currentDateTime().toString(Qt::ISODate)));
}

QString LabService::checkDatabaseField(const HttpRequest& request) const
{
    if (!database_)
        return QStringLiteral("no laboratory database is open");
    // Only the part after the last ':' is compared, without case, with the configured alias; a
    // value with no colon is compared whole. So "host:LAB" and "LAB" both match an alias of "lab".
    const QString spec = field(formDecode(request.body), QStringLiteral("DB"));
    const QString alias = spec.mid(spec.lastIndexOf(QLatin1Char(':')) + 1);
    if (alias.compare(options_.databaseAlias, Qt::CaseInsensitive) != 0)
        return QStringLiteral("unknown database \"%1\"").arg(spec);
    return {};
}

HttpReply LabService::select(const HttpRequest& request, const std::optional<Fault>& fault,
                             const ServiceLogins::Login& login)
{
    const QString problem = checkDatabaseField(request);
    if (!problem.isEmpty())
        return textReply(500, problem);
    const QList<FormField> fields = formDecode(request.body);
    const QString sql = field(fields, QStringLiteral("SQL"));
    // An account login may run only what IsQuery accepts; a staff login may run any SQL through
    // this path.
    if (!login.staff && !IsQuery(sql))
        return textReply(403, QStringLiteral("only queries are run here"));
    QByteArray document;
    {
        QSqlQuery q(databaseFor(login).handle());
        // q.finish releases the result set inside this block, before the document is turned into a
        // reply.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return textReply(500, q.lastError().text());
        MemTable result = MemTable::fromQuery(q);
        q.finish();
        // confirmationText rewrites the CONFIRMATION_ID column of the result, so a client can be
        // fed a confirmation that is not a number.
        if (fault && !fault->confirmationText.isEmpty())
            result = withConfirmationText(result, fault->confirmationText);
        document = result.toDocument();
    }
    if (fault && fault->badDocument)
        document = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema><broken";
    HttpReply r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    // Only a ZIP field of exactly "ZIP" gets a gzip body. The three fault replacements below apply
    // in order, so a bomb overrides notGzip, which overrides a broken document.
    r.body = field(fields, QStringLiteral("ZIP")) == QLatin1String("ZIP")
                 ? gzipCompress(document, 1)
                 : document;
    if (fault && fault->notGzip)
        r.body = "this reply is not a gzip stream";
    if (fault && fault->bombMegabytes > 0)
        r.body = gzipCompress(QByteArray(qsizetype(fault->bombMegabytes) << 20, '\0'));
    return r;
}

HttpReply LabService::script(const HttpRequest& request, const ServiceLogins::Login& login)
{
    const QString problem = checkDatabaseField(request);
    if (!problem.isEmpty())
        return textReply(500, problem);
    const QString sql = field(formDecode(request.body), QStringLiteral("SQL"));
    // For an account login, RefusedCorrectionStatement names a statement it does not accept, and
    // the request is answered 403 before anything runs.
    if (!login.staff) {
        const QString refused = RefusedCorrectionStatement(sql);
        if (!refused.isEmpty())
            return textReply(403, QStringLiteral("only the corrections upload (UPDATE PATFILE) "
                                                 "is run here, not: %1")
                                      .arg(refused));
    }
    try {
        // Staff scripts run on the shared database through ScriptRunner. Account scripts are split
        // and run statement by statement on the account's connection inside one transaction,
        // committed only after the last one succeeds.
        if (login.staff) {
            ScriptRunner(*database_).run(sql);
        } else {
            // exactly the statements checked, all or none
            Database& db = databaseFor(login);
            Transaction work(db);
            for (const QString& statement : SplitStatements(sql))
                db.execute(statement);
            work.commit();
        }
    } catch (const KestrovaError& e) {
        return textReply(500, e.text());
    }
    return textReply(200, QStringLiteral("SCRIPT OK"));
}

HttpReply LabService::order(const HttpRequest& request, const std::optional<Fault>& fault,
                            const ServiceLogins::Login& login)
{
    const QString problem = checkDatabaseField(request);
    if (!problem.isEmpty())
        return textReply(500, problem);
    const QList<FormField> fields = formDecode(request.body);
    // ACCOUNT must parse as a whole number and ID must be non-empty after trimming. An account
    // login may order only for its own account number.
    const QString account = field(fields, QStringLiteral("ACCOUNT")).trimmed();
    const QString orderId = field(fields, QStringLiteral("ID")).trimmed();
    bool accountOk = false;
    const qint64 accountNo = account.toLongLong(&accountOk);
    if (!accountOk || orderId.isEmpty())
        return textReply(400, QStringLiteral("ACCOUNT and ID are required"));
    if (!login.staff && accountNo != login.account)
        return textReply(403, QStringLiteral("orders are taken only for the login's own account"));
    // DecodePayload unpacks the ORDER field. A field it cannot unpack, or a document loadDocument
    // rejects, is answered 400 before anything is written.
    const std::optional<QString> text = DecodePayload(field(fields, QStringLiteral("ORDER")));
    if (!text)
        return textReply(400, QStringLiteral("the ORDER field is not a packed document"));
    MemTable list;
    try {
        list.loadDocument(text->toUtf8());
    } catch (const KestrovaError& e) {
        return textReply(400, e.text());
    }

    try {
        QVariant confirmation;
        // The confirmation_id fault chooses what is stored: "none" stores no WEB_REMOTE_ORDERS row
        // and deletes an earlier one, "null" stores the row with a null confirmation, and any
        // other text is stored as given. Without that fault the next GEN_CONFIRMATION value is
        // used.
        const bool recorded =
            !(fault && fault->confirmationId &&
              fault->confirmationId->compare(QLatin1String("none"), Qt::CaseInsensitive) == 0);
        if (fault && fault->confirmationId) {
            if (recorded &&
                fault->confirmationId->compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                confirmation = *fault->confirmationId;
        } else {
            confirmation = database_->nextGeneratorValue(QStringLiteral("GEN_CONFIRMATION"));
        }
        // The order is stored whole or not at all; a list sent again
        // replaces what the same order brought before.
        Transaction work(*database_);
        // Orders are written on the shared database for staff and account logins alike.
        database_->execute(
            QStringLiteral("DELETE FROM PATFILEDAILY WHERE ACCOUNT=? AND ORDER_ID=?"),
            {accountNo, orderId});
        database_->execute(QStringLiteral("DELETE FROM PATFILE WHERE ACCOUNT=? AND ORDER_ID=?"),
                           {accountNo, orderId});
        // the order's LabIDs in one block of the generator
        const qint64 lastLabId =
            database_
                ->select(QStringLiteral("SELECT GEN_ID(GEN_LAB_LABID, %1) FROM RDB$DATABASE")
                             .arg(list.rowCount()))
                .rows.value(0)
                .value(0)
                .toLongLong();
        Prepared patient(
            database_->handle(),
            QStringLiteral("INSERT INTO PATFILE (LABID, NAME, SEX, BDATE, AGE, AGEU, ACCOUNT, "
                           "PHYSICIAN, WDATE, EXLABID, LOCATION, ROOM, SS, INSID, MEMBERID, "
                           "PAYERID, RLABID, ORDER_ID, CLIENT_LABID, XLIST, XTRAF) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?, CURRENT_DATE, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Prepared line(database_->handle(),
                      QStringLiteral("INSERT INTO PATFILEDAILY (LABID, ACCOUNT, WDATE, "
                                     "GENERICCODE, ORDER_ID) VALUES (?, ?, CURRENT_DATE, ?, ?)"));
        int patients = 0;
        for (list.first(); !list.eof(); list.next()) {
            const qint64 labId = lastLabId - list.rowCount() + 1 + patients;
            // A column the list lacks binds as null. The list's own LABID goes to CLIENT_LABID,
            // while the LABID column gets the generated number.
            const auto column = [&](const char* name) {
                return list.hasField(QLatin1String(name)) ? list.fieldValue(QLatin1String(name))
                                                          : QVariant();
            };
            patient.run({labId,
                         column("PATNAME"),
                         column("SEX"),
                         column("BDATE"),
                         column("AGE"),
                         column("AGEU"),
                         accountNo,
                         column("PHYSICIAN"),
                         column("EXLABID"),
                         column("LOCATION"),
                         column("ROOM"),
                         column("SS"),
                         column("INSID"),
                         column("MEMBERID"),
                         column("PAYERID"),
                         column("RLABID"),
                         orderId,
                         column("LABID"),
                         column("XLIST"),
                         column("XTRAF")});
            // PROCS holds codes separated by '|'. Empty pieces are skipped and each code is
            // trimmed, so "CBC| 1234|" gives CBC and 1234, one daily line each.
            const QStringList codes =
                list.asText(QStringLiteral("PROCS")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            for (const QString& code : codes)
                line.run({labId, accountNo, code.trimmed(), orderId});
            ++patients;
        }
        // UPDATE OR INSERT keyed on account and order keeps one row per order, holding the patient
        // count and the decoded order text.
        if (recorded)
            database_->execute(
                QStringLiteral("UPDATE OR INSERT INTO WEB_REMOTE_ORDERS (ACCOUNT, ORDER_ID, "
                               "CONFIRMATION_ID, RECEIVED, PATIENTS, ORDER_DOC) VALUES (?, ?, ?, "
                               "CURRENT_TIMESTAMP, ?, ?) MATCHING (ACCOUNT, ORDER_ID)"),
                {accountNo, orderId, confirmation, patients, *text});
        else
            database_->execute(
                QStringLiteral("DELETE FROM WEB_REMOTE_ORDERS WHERE ACCOUNT=? AND ORDER_ID=?"),
                {accountNo, orderId});
        work.commit();
        // The count in the answer is the number of list rows, including any row without
        // procedures.
        return textReply(
            200, QStringLiteral("ORDER %1 RECEIVED: %2 PATIENTS").arg(orderId).arg(patients));
    } catch (const KestrovaError& e) {
        return textReply(500, e.text());
    }
}

HttpReply LabService::control(const HttpRequest& request)
{
    const QList<FormField> fields = formDecode(request.body);
    // 9 is the length of "/_labsim/", so "/_labsim/fault" gives "fault". Only the path is used;
    // the method does not matter.
    const QString what = request.path.mid(9);
    if (what == QLatin1String("ping"))
        return textReply(200, QStringLiteral("labsim"));
    if (what == QLatin1String("requests")) {
        HttpReply r;
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        // The whole log since the last reset, as one compact JSON array.
        r.body = QJsonDocument(log_).toJson(QJsonDocument::Compact);
        return r;
    }
    if (what == QLatin1String("reset")) {
        // A reset clears the faults and the log but keeps any server list set through serverlist.
        faults_.clear();
        log_ = QJsonArray();
        return textReply(200, QStringLiteral("reset"));
    }
    if (what == QLatin1String("serverlist")) {
        // The new list is held in memory and answers later server-list requests.
        options_.serverList = field(fields, QStringLiteral("TEXT"));
        return textReply(200, QStringLiteral("server list set"));
    }
    if (what == QLatin1String("fault")) {
        // Numeric fields that are missing or not numbers read as 0, which turns their effect off.
        // confirmation_id is set only when given, because its absence and the text "none" mean
        // different things.
        Fault f;
        f.path = field(fields, QStringLiteral("path"));
        f.sql = field(fields, QStringLiteral("sql"));
        f.status = field(fields, QStringLiteral("status")).toInt();
        f.delayMs = field(fields, QStringLiteral("delay_ms")).toInt();
        f.drop = flag(fields, QStringLiteral("drop"));
        f.empty = flag(fields, QStringLiteral("empty"));
        f.notGzip = flag(fields, QStringLiteral("not_gzip"));
        f.badDocument = flag(fields, QStringLiteral("bad_document"));
        f.bombMegabytes = field(fields, QStringLiteral("bomb_mb")).toInt();
        f.chunked = flag(fields, QStringLiteral("chunked"));
        f.gzipEncoded = flag(fields, QStringLiteral("gzip_encoded"));
        f.location = field(fields, QStringLiteral("location"));
        f.trickleMs = field(fields, QStringLiteral("trickle_ms")).toInt();
        const QString confirmation = field(fields, QStringLiteral("confirmation_id"));
        if (!confirmation.isEmpty())
            f.confirmationId = confirmation;
        f.confirmationText = field(fields, QStringLiteral("confirmation_text"));
        const QString times = field(fields, QStringLiteral("times"));
        // No times field gives -1, a fault that never runs out; times=3 lets it match three
        // requests.
        f.times = times.isEmpty() ? -1 : times.toInt();
        if (f.path.isEmpty())
            return textReply(400, QStringLiteral("a fault needs a path"));
        faults_.append(f);
        return textReply(200, QStringLiteral("fault set"));
    }
    return textReply(404, QStringLiteral("unknown control"));
}

void LabService::publishHelp(const QString& baseUrl)
{
    if (!database_)
        return;
    // Writes the help list into CONFIG, section WEB, name HELP.URL, inserting the row or updating
    // the one already there. Without an open database nothing is written.
    database_->execute(
        QStringLiteral("UPDATE OR INSERT INTO CONFIG (VARSECTION, VARNAME, VARVALUE, "
                       "VARINI) VALUES ('WEB', 'HELP.URL', '', ?) MATCHING "
                       "(VARSECTION, VARNAME)"),
        {HelpPages::helpList(baseUrl)});
}

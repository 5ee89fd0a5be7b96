/*
 * Keeps the service logins and checks Basic Authorization headers against them. Each password is
 * turned into a 32-byte PBKDF2-SHA256 key over 100000 iterations with its own random 16-byte salt,
 * and only the salt and key are stored. add and addFile fill the list, while check decodes a
 * header, finds the user and compares a freshly derived key. The verified_ cache maps header
 * tokens that already passed to their login. add clears that cache whenever it replaces a user, so
 * a header carrying the old password stops being accepted.
 */
#include "ServiceLogins.h"

#include "platform/core/Error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
constexpr int kIterations = 100000;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt)
{
    // The same salt and password always give the same key, so check can compare a new derivation
    // with the stored hash.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kIterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Keys from derive are always kHashBytes long, so a size mismatch only occurs with a stored
    // hash of another length.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

void ServiceLogins::add(const QString& user, const QString& password, qint64 account, bool staff)
{
    QByteArray salt(16, '\0');
    // The 16-byte salt is filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          salt.size() / qsizetype(sizeof(quint32)));
    Stored s{{user, account, staff}, salt, derive(password, salt)};
    // User names stay unique in logins_, which lets check stop at the first name match.
    for (Stored& existing : logins_)
        if (existing.login.user == user) {
            existing = s;
            // Without this, a cached header for the replaced password would still pass check.
            verified_.clear();
            return;
        }
    logins_.append(s);
}

void ServiceLogins::addFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("cannot read the logins file %1: %2").arg(path, file.errorString()));
    // The groups are the account digits, a user without spaces, and the rest of the line as the
    // password. For example, "42 desk two words" gives account 42, user "desk" and password "two
    // words".
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s+(.+?)\\s*$"));
    int number = 0;
    while (!file.atEnd()) {
        // Counted before the skip below, so reported numbers match the file's lines, blanks and
        // comments included.
        ++number;
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            throw KestrovaError(
                QStringLiteral("%1 line %2: expected ACCOUNT USER PASSWORD").arg(path).arg(number));
        // File logins are never staff.
        add(m.captured(2), m.captured(3), m.captured(1).toLongLong());
    }
}

std::optional<ServiceLogins::Login> ServiceLogins::check(const QByteArray& authorization) const
{
    if (!authorization.startsWith("Basic "))
        return std::nullopt;
    // The token is the base64 text as sent, so the cache works on the exact header text and not
    // the decoded credentials.
    const QByteArray token = authorization.mid(6).trimmed();
    if (const auto known = verified_.constFind(token); known != verified_.constEnd())
        return *known;
    const QByteArray decoded = QByteArray::fromBase64(token);
    const qsizetype colon = decoded.indexOf(':');
    // A token that does not decode to "user:password" matches no login.
    if (colon < 0)
        return std::nullopt;
    const QString user = QString::fromUtf8(decoded.left(colon));
    const QString password = QString::fromUtf8(decoded.mid(colon + 1));
    for (const Stored& s : logins_) {
        if (s.login.user != user)
            continue;
        // A wrong password returns at once, since no other entry has this user name.
        if (!sameBytes(derive(password, s.salt), s.hash))
            return std::nullopt;
        // Caching makes later requests with the same header skip the slow derivation.
        verified_.insert(token, s.login);
        return s.login;
    }
    return std::nullopt;
}

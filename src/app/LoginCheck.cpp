/*
 * Checks a typed login against a stored user name and password, the password kept either as text
 * or as the salted PBKDF2-SHA256 hash that MakePasswordHash writes. Both forms compare against the
 * upper-cased typed password. derive serves both making and checking a hash, so the two keep the
 * same upper-casing and UTF-8 encoding.
 */
#include "app/LoginCheck.h"

#include "platform/core/Error.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
const QString kPrefix = QStringLiteral("PBKDF2-SHA256$");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    const QByteArray pw = password.toUpper().toUtf8();
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw KestrovaError(QStringLiteral("The password hash cannot be computed."));
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Different lengths fail at once; equal lengths are compared in time that does not depend on
    // where they differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}
} // namespace

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(kPrefix, Qt::CaseInsensitive);
}

QString MakePasswordHash(const QString& password, int iterations)
{
    QByteArray salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw KestrovaError(QStringLiteral("No random salt is available."));
    const QByteArray hash = derive(password, salt, iterations, 32);
    return kPrefix + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex().toUpper()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toHex().toUpper());
}

bool LoginMatches(const QString& typedUser, const QString& typedPassword, const QString& storedUser,
                  const QString& storedPassword)
{
    // The stored user name is compared as stored, so it only matches when it is already in upper
    // case.
    const bool userOk = sameBytes(typedUser.toUpper().toUtf8(), storedUser.toUtf8());
    bool passOk = false;
    if (IsPasswordHash(storedPassword)) {
        const QStringList parts = storedPassword.mid(kPrefix.size()).split(QLatin1Char('$'));
        bool ok = false;
        const int iterations = parts.value(0).toInt(&ok);
        const QByteArray salt = QByteArray::fromHex(parts.value(1).toLatin1());
        const QByteArray hash = QByteArray::fromHex(parts.value(2).toLatin1());
        // A malformed hash (wrong field count, bad iteration count, empty salt or fewer than 16
        // hash bytes) leaves passOk false; the stored hash's length sets how many bytes are
        // derived.
        if (parts.size() == 3 && ok && iterations > 0 && !salt.isEmpty() && hash.size() >= 16)
            passOk = sameBytes(derive(typedPassword, salt, iterations, int(hash.size())), hash);
    } else {
        // A stored clear password likewise only matches when stored in upper case: typed "secret"
        // becomes "SECRET" and fails against a stored "secret".
        passOk = sameBytes(typedPassword.toUpper().toUtf8(), storedPassword.toUtf8());
    }
    return userOk && passOk;
}

#pragma once

#include <QString>

// The login of the account: the typed user name and password, upper-cased
// (not trimmed), must equal the stored user name and password. The stored
// password may also be a salted hash made by MakePasswordHash, so that it
// never has to be kept in clear.
bool LoginMatches(const QString& typedUser, const QString& typedPassword, const QString& storedUser,
                  const QString& storedPassword);

// A salted PBKDF2-SHA256 hash of the upper-cased password:
// "PBKDF2-SHA256$iterations$SALT$HASH" with salt and hash in upper-case hex,
// so that upper-casing the stored value leaves it intact.
QString MakePasswordHash(const QString& password, int iterations = 120000);

// True when the stored form is such a hash.
bool IsPasswordHash(const QString& stored);

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The web-service logins the laboratory accepts, each bound to one account
// (or to the laboratory's own staff). Passwords are kept only as salted
// PBKDF2 hashes; the clear text given at start is not kept.
class ServiceLogins
{
public:
    struct Login
    {
        QString user;
        qint64 account = 0; // the account whose rows its requests see
        bool staff = false; // the laboratory's own staff: every row, every statement
    };

    // Adds a login; a user added again replaces the earlier one.
    void add(const QString& user, const QString& password, qint64 account, bool staff = false);
    // Adds the logins of a file of lines "ACCOUNT USER PASSWORD" (the
    // password is the rest of the line; blank lines and lines starting with
    // "#" are skipped). Throws KestrovaError when the file cannot be read
    // or a line is not of that form.
    void addFile(const QString& path);

    // The login of a Basic Authorization header value ("Basic base64");
    // nothing when no login matches.
    std::optional<Login> check(const QByteArray& authorization) const;

private:
    struct Stored
    {
        Login login;
        QByteArray salt;
        QByteArray hash;
    };
    QList<Stored> logins_;
    // Headers already checked, so that the slow hash runs once per login.
    mutable QHash<QByteArray, Login> verified_;
};

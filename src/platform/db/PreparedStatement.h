#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Database;

// A statement the server prepares once and runs many times with new values
// (the thousands of rows of a catalogue): parsing and planning are paid
// once, not for every row. It runs in the connection's transaction of the
// moment, as every statement of the connection does; use it inside the
// Transaction it was prepared in.
//
//     Transaction work(db);
//     PreparedStatement insert(db, QStringLiteral("INSERT INTO T (A, B) VALUES (?, ?)"));
//     for (...)
//         insert.execute({a, b});
//     work.commit();
class PreparedStatement
{
public:
    // Throws KestrovaError with the server's text when it refuses the text.
    PreparedStatement(Database& db, const QString& sql);

    // Runs the statement with the values in the order of its "?" marks.
    // Throws KestrovaError with the server's text when it refuses them;
    // the statement stays usable for the next values.
    void execute(const QVariantList& values);

private:
    QSqlQuery query_;
};

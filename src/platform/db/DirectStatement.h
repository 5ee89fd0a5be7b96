#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <ibase.h>
#include <memory>
#include <vector>

class DirectTransaction;

// A statement prepared once through Firebird's client library and run in
// any transaction of its connection (DirectTransaction): its text is parsed
// and planned once, not for every run, also when each run is a transaction
// of its own (one per order file). Values are bound as parameters ("?" in
// order) and sent as what they are (text, whole number, date, ...); the
// server converts them to the parameters' types and refuses what does not
// fit. A null value, or a null text, date or time, is NULL; a null text for
// a parameter that may not be NULL is an empty one, as Qt's driver sends it.
// Text blobs take and give text. The statement lives as long as the connection stays open.
//
//     DirectTransaction prepare(db);
//     DirectStatement insert(prepare, QStringLiteral("INSERT INTO T (A, B) VALUES (?, ?)"));
//     prepare.commit();
//     for (const File& file : files) {
//         DirectTransaction work(db);
//         insert.run(work, {file.a, file.b});
//         work.commit();
//     }
class DirectStatement
{
public:
    // Throws KestrovaError with the server's text when it refuses the text.
    DirectStatement(DirectTransaction& work, const QString& sql);
    ~DirectStatement();
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    // Runs the statement in the transaction with the values in the order of
    // its "?" marks and returns its rows: all rows of a query, the output of
    // EXECUTE PROCEDURE, none of any other statement. Throws UpdateConflict
    // or KestrovaError with the server's text when it refuses; the statement
    // stays usable for the next values.
    ResultRows run(DirectTransaction& work, const QVariantList& values = {});

private:
    struct Described
    {
        short type;
        short length;
        short scale;
        bool nullable;
    };
    struct FreeArea
    {
        void operator()(XSQLDA* area) const;
    };
    using Area = std::unique_ptr<XSQLDA, FreeArea>;

    void bind(DirectTransaction& work, const QVariantList& values,
              std::vector<QByteArray>& buffers);
    QVariantList readRow(DirectTransaction& work);

    isc_db_handle attachment_ = 0;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    Area input_;
    Area output_;
    std::vector<Described> parameters_; // as the server described them
    std::vector<short> inputNulls_;
    QByteArray outputBuffer_;
    std::vector<short> outputNulls_;
    ResultRows shape_; // the columns of the result, without rows
};

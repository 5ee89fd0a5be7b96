/*
 * Tests the order call end to end: the fixture posts an encoded two-patient list to the
 * simulator's /ORDER through CallWebService, then reads what the server stored through
 * RemoteSelect. orderDocument builds the list, post sends it with account, order id and database,
 * and confirmation looks up the order's CONFIRMATION_ID, returning -1 when no row exists. The
 * tests check that an order is stored with a confirmation above 100 and that resending replaces
 * rather than doubles its patients. They also use one-shot simulator faults for chosen, null,
 * missing and text confirmation ids, and for payloads that cannot be read.
 */
#include "TransportFixture.h"
#include "platform/db/SqlText.h"
#include "platform/net/Compression.h"
#include "server/RemoteCalls.h"
#include "server/WebCalls.h"

// The simulator's "/ORDER": the packed order list is stored with its
// patients and lines and confirmed in WEB_REMOTE_ORDERS.
class LabOrder : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        // The server list names only the simulator, so post's check that the call was answered by
        // sim.serviceUrl() can hold.
        writeServerList({sim.baseUrl()});
        start();
    }

    // There are two patients: the first has two '|'-terminated codes in PROCS and a birth date,
    // the second has one code and a null BDATE. The stored result is therefore 2 patients, and the
    // first one has 2 daily lines.
    static QString orderDocument()
    {
        MemTable list;
        list.addField(MemField::of(QStringLiteral("LABID"), FieldType::Int32));
        list.addField(MemField::text(QStringLiteral("PATNAME"), 40));
        list.addField(MemField::of(QStringLiteral("BDATE"), FieldType::Date));
        list.addField(MemField::text(QStringLiteral("SEX"), 1));
        list.addField(MemField::text(QStringLiteral("PROCS"), 400));
        list.addField(MemField::text(QStringLiteral("RLABID"), 15));
        list.appendRow({7, QStringLiteral("DOE, JANE"), QDate(1980, 5, 1), QStringLiteral("F"),
                        QStringLiteral("1003|1010|"), QStringLiteral("K1A2B3C4")});
        list.appendRow({8, QStringLiteral("ROE, RICH"), QVariant(), QStringLiteral("M"),
                        QStringLiteral("1011|"), QStringLiteral("K1A2B3C5")});
        // The caller wraps this text in EncodePayload before posting; the unreadable-order test
        // sends text that skips that step.
        return QString::fromUtf8(list.toDocument());
    }

    // The order call as the send operation makes it: a call of the web
    // service like the query and the script, with its own fields.
    bool post(const QString& orderId, const QString& packed)
    {
        // The call is built like the query and script calls but uses path /ORDER. orderId travels
        // both as the ID form field and as the call's last argument.
        const WebCall order{QStringLiteral("POST"),
                            QStringLiteral("/ORDER"),
                            {{QStringLiteral("ACCOUNT"), dm->account.AccountNo},
                             {QStringLiteral("ID"), orderId},
                             {QStringLiteral("ORDER"), packed},
                             {QStringLiteral("DB"), dm->addresses.LabDatabase}},
                            QStringLiteral("ORDER"),
                            orderId};
        // post fails the test if any server other than the simulator answered. It still returns
        // ok() so that callers can expect a failure, as KBAD1 and KBAD2 do.
        const RemoteResult result = CallWebService(web(), order);
        EXPECT_EQ(result.serverUrl(), sim.serviceUrl());
        return result.ok();
    }

    qint64 confirmation(const QString& orderId)
    {
        // SqlWholeNumber and SqlString put the account and order id into the SQL as a number and a
        // quoted string.
        RemoteResult result = RemoteSelect(
            *dm, QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=%1 "
                                "and ORDER_ID=%2")
                     .arg(SqlWholeNumber(dm->account.AccountNo), SqlString(orderId)));
        EXPECT_TRUE(result.ok());
        MemTable& t = *result.table;
        t.open();
        // -1 stands for "no row", which keeps a missing confirmation apart from a stored null that
        // reads as 0 (the "null" fault case).
        return t.eof() ? -1 : t.asInteger(QStringLiteral("CONFIRMATION_ID"));
    }

    MemTable select(const QString& sql)
    {
        const RemoteResult result = RemoteSelect(*dm, sql);
        EXPECT_TRUE(result.ok()) << sql.toStdString();
        // On a failed select, value_or hands back an empty table so the caller's reads still have
        // an object; the EXPECT above has already reported the SQL.
        MemTable t = result.table.value_or(MemTable());
        t.open();
        return t;
    }
};

TEST_F(LabOrder, StoredAndConfirmedAboveOneHundred)
{
    ASSERT_TRUE(post(QStringLiteral("K1A2B3C4"), EncodePayload(orderDocument())));
    EXPECT_GT(confirmation(QStringLiteral("K1A2B3C4")), 100);

    MemTable patients = select(QStringLiteral(
        "SELECT P.NAME, COUNT(D.IDX) AS LINES FROM PATFILE P JOIN PATFILEDAILY D "
        "ON D.LABID = P.LABID WHERE P.ORDER_ID='K1A2B3C4' GROUP BY P.NAME ORDER BY P.NAME"));
    ASSERT_EQ(patients.recordCount(), 2);
    EXPECT_EQ(patients.asText(QStringLiteral("NAME")), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(patients.asInteger(QStringLiteral("LINES")), 2);

    // Sent again, the same order replaces its patients instead of doubling them.
    ASSERT_TRUE(post(QStringLiteral("K1A2B3C4"), EncodePayload(orderDocument())));
    // After the second post the count is still 2, not 4.
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE "
                                    "ORDER_ID='K1A2B3C4'"))
                  .asInteger(QStringLiteral("N")),
              2);
}

TEST_F(LabOrder, ChosenConfirmationAndUnreadableOrders)
{
    // This fault applies to the next /ORDER request only (times 1) and makes the server record 100
    // itself, the value the normal path stays above.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("100")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    ASSERT_TRUE(post(QStringLiteral("K100"), EncodePayload(orderDocument())));
    EXPECT_EQ(confirmation(QStringLiteral("K100")), 100);

    // With "null", the row exists but its id is null. confirmation() reads that as 0, distinct
    // from -1 for no row.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("null")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    ASSERT_TRUE(post(QStringLiteral("KNULL"), EncodePayload(orderDocument())));
    EXPECT_EQ(confirmation(QStringLiteral("KNULL")), 0);

    // Neither unreadable order is accepted. The first is not in EncodePayload's form, and the
    // second encodes a document that cannot be read. For KBAD2, no confirmation row is written
    // either.
    EXPECT_FALSE(post(QStringLiteral("KBAD1"), QStringLiteral("not base64 at all!")));
    EXPECT_FALSE(post(QStringLiteral("KBAD2"), EncodePayload(QStringLiteral("<xml>broken"))));
    EXPECT_EQ(confirmation(QStringLiteral("KBAD2")), -1)
        << "nothing is recorded for an unreadable order";
}

TEST_F(LabOrder, MissingAndNonNumericConfirmationIds)
{
    // "none": the patients arrive, but no confirmation row is recorded
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("none")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    ASSERT_TRUE(post(QStringLiteral("KNONE"), EncodePayload(orderDocument())));
    EXPECT_EQ(confirmation(QStringLiteral("KNONE")), -1);
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE ORDER_ID='KNONE'"))
                  .asInteger(QStringLiteral("N")),
              2);

    // a confirmation query answered with text where the id should be
    ASSERT_TRUE(post(QStringLiteral("KTEXT"), EncodePayload(orderDocument())));
    // This fault rewrites only the next /SELECT whose SQL contains WEB_REMOTE_ORDERS. The raw
    // select below therefore sees PENDING, and the confirmation() call after it sees the real id
    // again.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("WEB_REMOTE_ORDERS")},
               {QStringLiteral("confirmation_text"), QStringLiteral("PENDING")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    MemTable answer = select(QStringLiteral(
        "SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=1234 and ORDER_ID='KTEXT'"));
    ASSERT_EQ(answer.recordCount(), 1);
    EXPECT_EQ(answer.asText(QStringLiteral("CONFIRMATION_ID")), QStringLiteral("PENDING"));
    EXPECT_GT(confirmation(QStringLiteral("KTEXT")), 100) << "only the one answer was changed";
}

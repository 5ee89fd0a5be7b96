#include "TransportFixture.h"
#include "platform/net/Compression.h"
#include "server/RemoteCalls.h"
#include "server/WebTransport.h"

// The simulator's "/ORDER": the packed order list is stored with its
// patients and lines and confirmed in WEB_REMOTE_ORDERS.
class LabOrder : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        writeServerList({sim.baseUrl()});
        start();
    }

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
        return QString::fromUtf8(list.toDocument());
    }

    bool post(const QString& orderId, const QString& packed)
    {
        dm->web2.clearRequest();
        dm->web2.addField(QStringLiteral("ACCOUNT"), QStringLiteral("1234"));
        dm->web2.addField(QStringLiteral("ID"), orderId);
        dm->web2.addField(QStringLiteral("ORDER"), packed);
        dm->web2.addField(QStringLiteral("DB"), LabDatabaseSpec(*dm));
        return SendWebRequest(*dm, QStringLiteral("POST"),
                              sim.serviceUrl() + QStringLiteral("/ORDER"))
            .ok;
    }

    qint64 confirmation(const QString& orderId)
    {
        RemoteSelect(
            *dm, QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=1234 "
                                "and ORDER_ID='%1'")
                     .arg(orderId));
        EXPECT_TRUE(dm->LastRequestOk);
        dm->vt.open();
        return dm->vt.eof() ? -1 : dm->vt.asInteger(QStringLiteral("CONFIRMATION_ID"));
    }
};

TEST_F(LabOrder, StoredAndConfirmedAboveOneHundred)
{
    ASSERT_TRUE(post(QStringLiteral("K1A2B3C4"), EncodePayload(orderDocument())));
    EXPECT_GT(confirmation(QStringLiteral("K1A2B3C4")), 100);

    RemoteSelect(*dm, QStringLiteral(
                          "SELECT P.NAME, COUNT(D.IDX) AS LINES FROM PATFILE P JOIN PATFILEDAILY D "
                          "ON D.LABID = P.LABID WHERE P.ORDER_ID='K1A2B3C4' GROUP BY P.NAME "
                          "ORDER BY P.NAME"));
    ASSERT_TRUE(dm->LastRequestOk);
    dm->vt.open();
    ASSERT_EQ(dm->vt.recordCount(), 2);
    EXPECT_EQ(dm->vt.asText(QStringLiteral("NAME")), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(dm->vt.asInteger(QStringLiteral("LINES")), 2);

    // Sent again, the same order replaces its patients instead of doubling them.
    ASSERT_TRUE(post(QStringLiteral("K1A2B3C4"), EncodePayload(orderDocument())));
    RemoteSelect(*dm,
                 QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE ORDER_ID='K1A2B3C4'"));
    dm->vt.open();
    EXPECT_EQ(dm->vt.asInteger(QStringLiteral("N")), 2);
}

TEST_F(LabOrder, ChosenConfirmationAndUnreadableOrders)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("100")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    ASSERT_TRUE(post(QStringLiteral("K100"), EncodePayload(orderDocument())));
    EXPECT_EQ(confirmation(QStringLiteral("K100")), 100);

    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("null")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    ASSERT_TRUE(post(QStringLiteral("KNULL"), EncodePayload(orderDocument())));
    EXPECT_EQ(confirmation(QStringLiteral("KNULL")), 0);

    EXPECT_FALSE(post(QStringLiteral("KBAD1"), QStringLiteral("not base64 at all!")));
    EXPECT_FALSE(post(QStringLiteral("KBAD2"), EncodePayload(QStringLiteral("<xml>broken"))));
    EXPECT_EQ(confirmation(QStringLiteral("KBAD2")), -1)
        << "nothing is recorded for an unreadable order";
}

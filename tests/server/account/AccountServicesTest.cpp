/*
 * Checks the account services against the laboratory simulator: the price right and pass key read
 * from LABACCOUNTS, pass-key matching, and the account's price list. It also covers the filter
 * text of the price search and correcting and uploading rejected records. The AccountServices
 * fixture starts the context in SetUp, so each of its tests talks to a running simulator.
 * labScript and labQuery change and read the simulator's database directly, and sentSql and
 * sentContaining show the SQL the program sent.
 */
#include "SyncFixture.h"
#include "platform/core/Error.h"
#include "server/account/AccountPrices.h"
#include "server/account/Corrections.h"
#include "server/account/PriceRights.h"

class AccountServices : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        start();
    }
};

TEST_F(AccountServices, APriceRightNeedsACapitalT)
{
    const struct
    {
        const char* seeprices; // nullptr: NULL
        const char* passkey;
        bool right;
    } cases[] = {
        {"T", "KV7731", true}, {"xTx", "K2", true}, {"t", "K3", false},
        {"F", "K4", false},    {"", "K5", false},   {nullptr, "K6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passkey);
        // Sets both columns of account 1234's row, writing SQL NULL when seeprices is null.
        labScript(QStringLiteral("UPDATE LABACCOUNTS SET SEEPRICES=%1, PASSKEY='%2' WHERE "
                                 "ACCOUNT=1234;")
                      .arg(c.seeprices
                               ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.seeprices))
                               : QStringLiteral("NULL"),
                           QString::fromLatin1(c.passkey)));
        // A capital T anywhere in SEEPRICES grants the right; lower-case t, F, empty or NULL do
        // not. The pass key is loaded whatever the right.
        EXPECT_EQ(LoadPriceRights(*dm), c.right);
        EXPECT_EQ(dm->account.PassKey, QString::fromLatin1(c.passkey));
    }
    // Expects no prompts, and exactly one query of this text per call.
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(sentContaining(QStringLiteral("SELECT seeprices,passkey FROM labaccounts where "
                                            "account=1234")),
              int(std::size(cases)));
}

TEST_F(AccountServices, AnAccountWithoutARowHasNoRightAndNoKey)
{
    // With no row for account 9999, the right is false and the earlier pass key is cleared rather
    // than kept.
    dm->account.PassKey = QStringLiteral("EARLIER");
    dm->account.AccountNo = QStringLiteral("9999");
    EXPECT_FALSE(LoadPriceRights(*dm));
    EXPECT_TRUE(dm->account.PassKey.isEmpty());
}

TEST(PassKey, AnEmptyPassKeyNeverMatches)
{
    const struct
    {
        const char* typed;
        const char* key;
        bool match;
    } cases[] = {
        {"KV7731", "KV7731", true},
        {"KV7731 ", "KV7731", false},
        {"kv7731", "KV7731", false},
        {"", "", false},
        {"X", "", false},
        {"", "KV7731", false},
    };
    // Matching is exact, with no trimming and no case folding. An empty key matches nothing, not
    // even an empty entry.
    for (const auto& c : cases)
        EXPECT_EQ(PassKeyMatches(QString::fromLatin1(c.typed), QString::fromLatin1(c.key)), c.match)
            << c.typed << " / " << c.key;
}

TEST_F(AccountServices, PricesComeWithTheAccountsOwnPrices)
{
    const RemoteResult call = LoadAccountPrices(*dm);
    ASSERT_TRUE(call.ok());
    // The query passes the account number to REMOTE_PROC_QUOTE and renames the discount and
    // special price columns.
    EXPECT_EQ(sentSql().value(0),
              QStringLiteral("SELECT GCODE,DESCRIPTION,DLIST_PRICE,DDS_PRICE AS DISCOUNT_PRICE,"
                             "DSP_PRICE AS SPECIAL_PRICE,DEPTNAME FROM REMOTE_PROC_QUOTE(1234)"));
    MemTable prices = *call.table;
    EXPECT_EQ(prices.rowCount(), 318);
    // Filtering the copied table to one code checks a single row's special price and the renamed
    // columns.
    prices.setFilter(QStringLiteral("GCODE='1264'"));
    prices.open();
    ASSERT_EQ(prices.recordCount(), 1);
    EXPECT_DOUBLE_EQ(prices.fieldValue(QStringLiteral("SPECIAL_PRICE")).toDouble(), 12.21);
    EXPECT_TRUE(prices.hasField(QStringLiteral("DISCOUNT_PRICE")));
    EXPECT_TRUE(prices.hasField(QStringLiteral("DEPTNAME")));
}

TEST(PriceSearch, FiltersStartWithTheSecondCharacter)
{
    const struct
    {
        PriceSearch search;
        const char* before;
        const char* now;
        const char* filter; // empty: none
    } cases[] = {
        {PriceSearch::Code, "", "1", ""},
        {PriceSearch::Code, "1", "12", "GCODE like '12%'"},
        {PriceSearch::Code, "12", "1", "GCODE like '1%'"},
        {PriceSearch::Code, "1", "", ""},
        {PriceSearch::Code, " ", "  ", ""},
        {PriceSearch::Description, "G", "GL", "description like '%GL%'"},
        {PriceSearch::Description, "O'", "O'B", "description like '%O''B%'"},
    };
    // The first character typed into an empty box sets no filter, but shortening to one character
    // does. A blank or emptied box sets none. Codes match by prefix and descriptions anywhere,
    // with apostrophes doubled.
    for (const auto& c : cases)
        EXPECT_EQ(
            PriceSearchFilter(c.search, QString::fromLatin1(c.before), QString::fromLatin1(c.now)),
            QString::fromLatin1(c.filter))
            << c.before << " -> " << c.now;
}

TEST_F(AccountServices, CorrectionsGoBackForTheRowsWithBothValues)
{
    const RemoteResult rejected = DownloadRejected(*dm);
    ASSERT_TRUE(rejected.ok());
    MemTable rows = *rejected.table;
    ASSERT_EQ(rows.rowCount(), 5);
    // Returns the row index for a LABID, or -1 when it is absent.
    const auto rowOf = [&rows](int labId) {
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.value(r, QStringLiteral("LABID")).toInt() == labId)
                return r;
        return -1;
    };
    // 400001 gets its member id, 400002 its insurance with an apostrophe;
    // 400003 still lacks a member id and is not sent
    rows.setValue(rowOf(400001), QStringLiteral("MEMBERID"), QStringLiteral("M-1"));
    rows.setValue(rowOf(400002), QStringLiteral("INSID"), QStringLiteral("O'NEIL"));
    // Only rows holding both INSID and MEMBERID get a statement.
    const QString script = CorrectionScript(rows);
    EXPECT_EQ(script.count(QLatin1Char(';')), 4); // 400001, 400002, 400004, 400005
    // Each statement clears RECVDATE, sets DRAWNDATE to CURRENT_DATE and writes both values, with
    // apostrophes doubled.
    EXPECT_TRUE(script.contains(
        QStringLiteral("update PATFILE SET RECVDATE=NULL,DRAWNDATE=CURRENT_DATE,INSID='O''NEIL',"
                       "MEMBERID='W2231987' WHERE LABID=400002;")));
    EXPECT_FALSE(script.contains(QStringLiteral("400003")));

    const CorrectionUpload upload = UploadCorrections(*dm, rows);
    EXPECT_TRUE(upload.ok);
    // corrections counts the statements sent in the upload.
    EXPECT_EQ(upload.corrections, 4);
    MemTable lab = labQuery(QStringLiteral(
        "SELECT LABID, INSID, MEMBERID, DRAWNDATE FROM PATFILE WHERE ACCOUNT=1234 AND RECVDATE "
        "IS NULL AND LABID IN (400001, 400002)"));
    lab.setFilter(QStringLiteral("LABID=400002"));
    lab.open();
    ASSERT_EQ(lab.recordCount(), 1);
    // The simulator stores the value without the doubled apostrophe.
    EXPECT_EQ(lab.asText(QStringLiteral("INSID")), QStringLiteral("O'NEIL"));
    EXPECT_TRUE(lab.fieldValue(QStringLiteral("DRAWNDATE")).isValid());
    // After the upload, only one PATFILE row still has a received date.
    EXPECT_EQ(
        labQuery(QStringLiteral("SELECT LABID FROM PATFILE WHERE RECVDATE IS NOT NULL")).rowCount(),
        1);
}

TEST_F(AccountServices, NothingToCorrectSendsNothing)
{
    MemTable rows = *DownloadRejected(*dm).table;
    // With every MEMBERID cleared, no row qualifies for a statement.
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, QStringLiteral("MEMBERID"), QString());
    sim.reset();
    const CorrectionUpload upload = UploadCorrections(*dm, rows);
    EXPECT_TRUE(upload.ok);
    EXPECT_EQ(upload.corrections, 0);
    // Having nothing to send means no /SCRIPT request, and the result is still ok.
    EXPECT_TRUE(sim.requestsTo(QStringLiteral("/SCRIPT")).isEmpty());
}

TEST_F(AccountServices, ALabIdThatIsNoNumberStopsTheWholeUpload)
{
    MemTable changed;
    changed.addField(MemField::text(QStringLiteral("LABID"), 20));
    changed.addField(MemField::text(QStringLiteral("INSID"), 20));
    changed.addField(MemField::text(QStringLiteral("MEMBERID"), 20));
    changed.appendRow({QStringLiteral("400001"), QStringLiteral("MCR"), QStringLiteral("A")});
    changed.appendRow({QStringLiteral("1 OR 1=1"), QStringLiteral("MCR"), QStringLiteral("B")});
    sim.reset();
    // Because the second LABID is not a number, the call throws KestrovaError before anything is
    // sent, even the first row's valid statement.
    EXPECT_THROW(UploadCorrections(*dm, changed), KestrovaError);
    EXPECT_TRUE(sim.requestsTo(QStringLiteral("/SCRIPT")).isEmpty());
}

TEST_F(AccountServices, AFailedUploadSaysSo)
{
    MemTable rows = *DownloadRejected(*dm).table;
    // /SCRIPT answers with status 500.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SCRIPT")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    const CorrectionUpload upload = UploadCorrections(*dm, rows);
    EXPECT_FALSE(upload.ok);
    // A failed upload shows exactly one notice to the user.
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Connection Fail / Try later")});
}

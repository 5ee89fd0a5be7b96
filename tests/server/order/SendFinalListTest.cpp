// " Send Final List" end to end against the laboratory simulator and the
// CUPS rig: what the laboratory stores, what stays on the local list, the
// files left in the program folder and the papers, in the order printed.
#include "SendFixture.h"
#include "app/ConfigKeys.h"
#include "platform/core/Error.h"
#include "platform/core/TextLines.h"
#include "platform/net/Compression.h"
#include "printing/reports/LastList.h"
#include "server/RemoteCalls.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderExport.h"
#include "server/order/SendParts.h"

#include <QDir>

namespace {

class SendFinalList : public SendFixture
{
protected:
    QString storedOrderId() { return dm->config().GetConfig(Config::OrderId, QString()); }

    // The list as the local database holds it: "LABID:CODE" per line.
    QStringList localLines()
    {
        QStringList lines;
        const ResultRows rows = dm->ibdb.select(
            QStringLiteral("SELECT P.LABID, D.GENERICCODE FROM PATFILE P JOIN PATFILEDAILY D ON "
                           "D.PAT_IDX = P.PAT_IDX ORDER BY P.LABID, D.IDX"));
        for (const QVariantList& r : rows.rows)
            lines << r[0].toString() + QLatin1Char(':') + r[1].toString();
        return lines;
    }

    void expectContextReset()
    {
        EXPECT_FALSE(progress.finalList);
        EXPECT_EQ(progress.events.value(0), QStringLiteral("show Sending Patients Orders..."));
        EXPECT_TRUE(progress.events.contains(QStringLiteral("hide")));
    }
};

} // namespace

TEST_F(SendFinalList, aConfirmedListIsStoredClearedAndItsPapersPrint)
{
    addPatient({1,
                QStringLiteral("DOE"),
                QStringLiteral("JANE"),
                {QStringLiteral("CBC"), QStringLiteral("GLU")},
                QStringLiteral("MSH|^~\\&|LIS"),
                QString()});
    addPatient({2,
                QStringLiteral("ROE"),
                QStringLiteral("RICH"),
                {QStringLiteral("TSH")},
                QString(),
                QStringLiteral("TSH=08:30")});
    // never sent: no procedure line (cleared), no name (kept with its line)
    addPatient({3, QStringLiteral("LINELESS"), QStringLiteral("ANN"), {}, QString(), QString()});
    addPatient({4, QString(), QString(), {QStringLiteral("GLU")}, QString(), QString()});

    PrintCapture capture;
    const SendOutcome outcome = send(3);
    ASSERT_EQ(outcome.result, SendResult::Confirmed)
        << noticeTexts().join(QLatin1Char('\n')).toStdString();
    const QString orderId = testRlabid(1);
    EXPECT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.orderId, orderId);
    EXPECT_GT(outcome.confirmationId, 100);
    EXPECT_EQ(outcome.patientsSent, 2);
    EXPECT_EQ(outcome.patientsKept, 1);
    const QString confirmation = QStringLiteral("Confirmation ID : %1").arg(outcome.confirmationId);
    ASSERT_EQ(noticeTexts().size(), 2);
    EXPECT_EQ(noticeTexts()[0], QStringLiteral("Order Posted -  / ") + confirmation);
    EXPECT_TRUE(noticeTexts()[1].startsWith(QStringLiteral("Patients kept on the list / 1 ")));
    // the patient left on the list is named, here by its Lab ID as it has no name
    EXPECT_TRUE(
        noticeTexts()[1].contains(QStringLiteral("(no name) (Lab ID %1)").arg(testRlabid(4))))
        << noticeTexts()[1].toStdString();

    // the laboratory: the order with its id, the patients with their lines,
    // collection times and messages
    MemTable order =
        labRows(QStringLiteral("SELECT CONFIRMATION_ID, PATIENTS FROM "
                               "WEB_REMOTE_ORDERS WHERE ACCOUNT=1234 AND ORDER_ID='%1'")
                    .arg(orderId));
    ASSERT_EQ(order.recordCount(), 1);
    EXPECT_EQ(order.asInteger(QStringLiteral("CONFIRMATION_ID")), outcome.confirmationId);
    EXPECT_EQ(order.asInteger(QStringLiteral("PATIENTS")), 2);
    MemTable patients = labRows(
        QStringLiteral("SELECT P.NAME, P.RLABID, P.XLIST, P.XTRAF, (SELECT LIST(D.GENERICCODE) "
                       "FROM PATFILEDAILY D WHERE D.LABID = P.LABID) AS CODES FROM PATFILE P "
                       "WHERE P.ORDER_ID='%1' ORDER BY P.CLIENT_LABID")
            .arg(orderId));
    ASSERT_EQ(patients.recordCount(), 2);
    EXPECT_EQ(patients.asText(QStringLiteral("NAME")), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(patients.asText(QStringLiteral("CODES")), QStringLiteral("CBC,GLU"));
    EXPECT_EQ(patients.asText(QStringLiteral("XTRAF")), QStringLiteral("MSH|^~\\&|LIS"));
    patients.next();
    EXPECT_EQ(patients.asText(QStringLiteral("RLABID")), testRlabid(2));
    EXPECT_EQ(patients.asText(QStringLiteral("CODES")), QStringLiteral("TSH"));
    EXPECT_EQ(patients.asText(QStringLiteral("XLIST")), QStringLiteral("TSH=08:30"));

    // locally only the patient that was not sent stays
    EXPECT_EQ(localLines(), QStringList{QStringLiteral("4:GLU")});
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 1);
    EXPECT_EQ(localCount(QStringLiteral("MESSAGES")), 0);
    EXPECT_EQ(dm->tbPats.recordCount(), 1) << "the patient list is open again";
    EXPECT_EQ(storedOrderId(), orderId);
    expectContextReset();
    EXPECT_EQ(progress.events, QStringList({QStringLiteral("show Sending Patients Orders..."),
                                            QStringLiteral("hide"), QStringLiteral("final on"),
                                            QStringLiteral("hide"), QStringLiteral("final off")}));

    // Last.xml holds the lines of the list as it was sent, not the line of
    // the patient that stayed
    const MemTable last = LoadLastList(dm->ExeDir);
    QStringList lastLines;
    for (int row = 0; row < last.rowCount(); ++row)
        lastLines << last.value(row, QStringLiteral("LABID")).toString() + QLatin1Char(':') +
                         last.value(row, QStringLiteral("GENERICCODE")).toString();
    lastLines.sort();
    EXPECT_EQ(lastLines, QStringList({QStringLiteral("1:CBC"), QStringLiteral("1:GLU"),
                                      QStringLiteral("2:TSH")}));

    // ORDER_SENT.XML is the text that was packed, ORDER.XML's lines with CR LF
    const QList<QJsonObject> posts = orderPosts();
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject& post = posts[0];
    EXPECT_EQ(requestField(post, QStringLiteral("ACCOUNT")), QStringLiteral("1234"));
    EXPECT_EQ(requestField(post, QStringLiteral("ID")), orderId);
    const QByteArray sent = folder.read(QStringLiteral("ORDER_SENT.XML"));
    EXPECT_EQ(
        DecodePayload(requestField(post, QStringLiteral("ORDER"))).value_or(QString()).toUtf8(),
        sent);
    EXPECT_TRUE(sent.endsWith("\r\n"));
    EXPECT_EQ(
        sent,
        joinCrLf(splitLines(QString::fromUtf8(folder.read(QStringLiteral("ORDER.XML"))))).toUtf8());
    EXPECT_EQ(folder.read(QStringLiteral("LASTORDER.TXT")),
              QStringLiteral("ORDER %1 RECEIVED: 2 PATIENTS\r\n").arg(orderId).toUtf8());

    // three bag labels for the order, then the final order list
    for (int bag = 0; bag < 3; ++bag) {
        const QByteArray label = capture.nextJob(QStringLiteral("LABELS"));
        EXPECT_TRUE(label.contains(QStringLiteral("ORDER:%1").arg(orderId).toUtf8()))
            << label.toStdString();
    }
    const QByteArray list = capture.nextJob(QStringLiteral("LABELS"));
    ASSERT_TRUE(list.startsWith("%PDF")) << list.left(40).toStdString();
    const QString text = pdfText(list);
    EXPECT_TRUE(text.contains(QStringLiteral("FINAL PATIENT LIST - ") + orderId))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Order Posted ") + confirmation))
        << text.toStdString();
    EXPECT_EQ(capture.newJobFiles(QStringLiteral("LABELS")), QStringList()) << "nothing more";
}

TEST_F(SendFinalList, aListThatIsNotConfirmedStaysAndItsBarcodeSheetPrints)
{
    struct Case
    {
        const char* name;
        QList<QList<FormField>> faults;
        QString notice; // what the user is told; empty: nothing
        SendResult result;
    };
    const auto fault = [](std::initializer_list<std::pair<const char*, const char*>> fields) {
        QList<FormField> f;
        for (const auto& [n, v] : fields)
            f.append({QString::fromLatin1(n), QString::fromLatin1(v)});
        return f;
    };
    const QString unreachable = QStringLiteral("Server unreachable / Check Internet Connection");
    const QString connectionFail = QStringLiteral("Connection Fail / Try later");
    const Case cases[] = {
        {"no server answers",
         {fault({{"path", "/ack"}, {"status", "500"}})},
         unreachable,
         SendResult::NotSent},
        {"status 500",
         {fault({{"path", "/ORDER"}, {"status", "500"}})},
         connectionFail,
         SendResult::NotSent},
        {"connection dropped",
         {fault({{"path", "/ORDER"}, {"drop", "1"}})},
         connectionFail,
         SendResult::NotSent},
        {"time-out",
         {fault({{"path", "/ORDER"}, {"delay_ms", "8000"}})},
         connectionFail,
         SendResult::NotSent},
        {"confirmation 100",
         {fault({{"path", "/ORDER"}, {"confirmation_id", "100"}})},
         QString(),
         SendResult::NotConfirmed},
        {"confirmation missing",
         {fault({{"path", "/ORDER"}, {"confirmation_id", "none"}})},
         QString(),
         SendResult::NotConfirmed},
        {"confirmation null",
         {fault({{"path", "/ORDER"}, {"confirmation_id", "null"}})},
         QString(),
         SendResult::NotConfirmed},
        {"confirmation not a number",
         {fault({{"path", "/SELECT"}, {"sql", "WEB_REMOTE_ORDERS"}, {"confirmation_text", "OK"}})},
         QString(),
         SendResult::NotConfirmed},
        // the confirmation query runs before "/ORDER" too: not sent at all
        {"broken reply to the confirmation query",
         {fault({{"path", "/SELECT"}, {"sql", "WEB_REMOTE_ORDERS"}, {"bad_document", "1"}})},
         connectionFail,
         SendResult::NotSent},
        {"confirmation query fails",
         {fault({{"path", "/SELECT"}, {"sql", "WEB_REMOTE_ORDERS"}, {"status", "500"}})},
         connectionFail,
         SendResult::NotSent},
    };
    addPatients(2, {QStringLiteral("CBC"), QStringLiteral("GLU")});
    const QStringList before = localLines();
    setConfig(QStringLiteral("ORDERID"), QStringLiteral("00PREV01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.reset();
        for (const QList<FormField>& f : c.faults)
            sim.fault(f);
        prompts.clear();
        progress = {};
        PrintCapture capture;
        const SendOutcome outcome = send(2);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_FALSE(outcome.ok());
        // the error names the list, for the tool's output and the logs
        EXPECT_TRUE(outcome.error.contains(testRlabid(1))) << outcome.error.toStdString();
        EXPECT_EQ(outcome.orderId, testRlabid(1));
        EXPECT_EQ(noticeTexts(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(localLines(), before);
        EXPECT_EQ(storedOrderId(), QStringLiteral("00PREV01"));
        expectContextReset();
        // no bag label: the barcode order sheet, headed by no order id
        const QByteArray sheet = capture.nextJob(QStringLiteral("LABELS"));
        ASSERT_TRUE(sheet.startsWith("%PDF")) << sheet.left(40).toStdString();
        const QString text = pdfText(sheet);
        EXPECT_TRUE(text.contains(testRlabid(2))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("FINAL"))) << text.toStdString();
    }
}

TEST_F(SendFinalList, nothingToExportCancelsTheSend)
{
    addPatient({1, QString(), QString(), {QStringLiteral("CBC")}, QString(), QString()});
    addPatient({2, QStringLiteral("LINELESS"), QStringLiteral("ANN"), {}, QString(), QString()});
    PrintCapture capture;
    const SendOutcome outcome = send(1);
    EXPECT_EQ(outcome.result, SendResult::NothingToSend);
    EXPECT_EQ(outcome.error,
              QStringLiteral("no patient with a name and procedures is on the list"));
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Cancel List Send / OrderID:0000")});
    EXPECT_EQ(sim.requestsTo(QStringLiteral("/ORDER")).size(), 0);
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 2);
    expectContextReset();
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));
}

TEST_F(SendFinalList, aListSentAgainAfterNoConfirmationKeepsItsOrderId)
{
    addPatients(3);
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("confirmation_id"), QStringLiteral("none")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    {
        PrintCapture capture;
        EXPECT_EQ(send(1).result, SendResult::NotConfirmed);
        EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));
    }
    PrintCapture capture;
    const SendOutcome again = send(1);
    EXPECT_EQ(again.result, SendResult::Confirmed);
    const QList<QJsonObject> posts = orderPosts();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(requestField(posts[0], QStringLiteral("ID")), testRlabid(1));
    EXPECT_EQ(requestField(posts[1], QStringLiteral("ID")), testRlabid(1));
    // the laboratory holds the list once
    EXPECT_EQ(labRows(QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE ORDER_ID='%1'")
                          .arg(testRlabid(1)))
                  .asInteger(QStringLiteral("N")),
              3);
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 0);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00RL0001"));
}

TEST_F(SendFinalList, aCopyThatCannotBeSavedKeepsTheConfirmedList)
{
    addPatients(2);
    // a folder where Last.xml should be written
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Last.xml")));
    PrintCapture capture;
    try {
        send(2);
        FAIL() << "the send went on without its copy";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Confirmation ID : ")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("not cleared"))) << e.text().toStdString();
    }
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 2);
    EXPECT_EQ(localCount(QStringLiteral("PATFILEDAILY")), 2);
    EXPECT_EQ(storedOrderId(), testRlabid(1)) << "the laboratory has it";
    expectContextReset();
    EXPECT_EQ(capture.newJobFiles(QStringLiteral("LABELS")), QStringList());
}

TEST_F(SendFinalList, aPrinterThatFailsLeavesTheOrderIdForSampleBags)
{
    addPatients(2);
    setConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("No_Such_Printer"));
    PrintCapture capture;
    const SendOutcome outcome = send(2);
    EXPECT_EQ(outcome.result, SendResult::Confirmed);
    ASSERT_EQ(outcome.paperFailures.size(), 1);
    EXPECT_EQ(outcome.paperFailures[0].paper, QStringLiteral("the bag labels were not printed"));
    EXPECT_TRUE(noticeTexts().last().startsWith(QStringLiteral("Paper not printed / ")));
    EXPECT_TRUE(pdfText(capture.nextJob(QStringLiteral("LABELS")))
                    .contains(QStringLiteral("FINAL PATIENT LIST - ") + testRlabid(1)))
        << "the final list prints all the same";
    EXPECT_EQ(storedOrderId(), testRlabid(1));
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 0) << "cleared before the papers";
    expectContextReset();
    EXPECT_EQ(progress.events.last(), QStringLiteral("final off"));
}

TEST_F(SendFinalList, valuesWrittenIntoSqlAreChecked)
{
    addPatients(1);
    // an account number that is not a whole number never reaches the SQL
    dm->account.AccountNo = QStringLiteral("1234 OR 1=1");
    try {
        send(1);
        FAIL() << "exported with a broken account number";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("not a whole number")))
            << e.text().toStdString();
    }
    expectContextReset();
    EXPECT_EQ(sim.requestsTo(QStringLiteral("/ORDER")).size(), 0);

    // an order id with an apostrophe is quoted in the confirmation query
    dm->account.AccountNo = QStringLiteral("1234");
    execute(QStringLiteral("UPDATE PATFILE SET RLABID='00''RL1'"));
    const SendParts parts = SendPartsOf(*dm);
    const OrderExport exported = ExportOrderList(parts.db, parts.accountNo, parts.folder.orderList);
    EXPECT_EQ(exported.orderId, QStringLiteral("00'RL1"));
    ASSERT_TRUE(SendOrder(parts.lab, parts.folder, exported.orderId).ok());
    sim.reset();
    EXPECT_TRUE(ConfirmOrder(parts.lab, exported.orderId, 0).confirmed());
    const QJsonArray queries = selectRequests();
    ASSERT_FALSE(queries.isEmpty());
    EXPECT_EQ(requestField(queries.last().toObject(), QStringLiteral("SQL")),
              QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=1234 "
                             "and ORDER_ID='00''RL1'"));
}

// Patients 1 and 2 reach the laboratory, but the reply is lost; patient 3
// is added; the next "/ORDER" is answered 200 without being stored. The
// confirmation the laboratory held for the order id before that answer
// belongs to the first list: it must not clear patient 3.
TEST_F(SendFinalList, aConfirmationHeldBeforeTheSendNeverClearsTheList)
{
    addPatients(2);
    const QString orderId = testRlabid(1);
    const auto labPatients = [&] {
        return labRows(QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE ORDER_ID='%1'")
                           .arg(orderId))
            .asInteger(QStringLiteral("N"));
    };
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("drop"), QStringLiteral("1")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    {
        PrintCapture capture;
        EXPECT_EQ(send(1).result, SendResult::NotSent);
    }
    ASSERT_EQ(labPatients(), 2) << "the laboratory stored the first list";
    addPatient(
        {3, QStringLiteral("PATIENT3"), QStringLiteral("ANN"), {QStringLiteral("GLU")}, {}, {}});

    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("status"), QStringLiteral("200")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    prompts.clear();
    {
        PrintCapture capture;
        const SendOutcome stale = send(1);
        EXPECT_EQ(stale.result, SendResult::NotConfirmed);
        EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"))
            << "the barcode order sheet, as for every list that stays";
    }
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 3);
    EXPECT_EQ(labPatients(), 2);
    ASSERT_EQ(noticeTexts().size(), 1);
    EXPECT_TRUE(noticeTexts()[0].contains(QStringLiteral("did not confirm this send")))
        << noticeTexts()[0].toStdString();

    PrintCapture capture;
    EXPECT_EQ(send(1).result, SendResult::Confirmed);
    EXPECT_EQ(labPatients(), 3);
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 0);
}

// The laboratory holds a confirmed order under the id about to be sent,
// from a list this program folder either confirmed and cleared already (a
// database made anew the same day hands the ids out again) or never sent
// (a second program folder with the same workstation number). Nothing is
// sent: that order stays at the laboratory as it is, the local list stays.
TEST_F(SendFinalList, aConfirmedOrderOfAnotherListIsNeverReplaced)
{
    const struct
    {
        const char* name;
        bool otherFolder; // the first list was sent from another program folder
    } cases[] = {{"database made anew", false}, {"second program folder", true}};
    const QString orderId = testRlabid(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // the morning's list, confirmed and cleared
        addPatients(2);
        {
            PrintCapture capture;
            ASSERT_EQ(send(1).result, SendResult::Confirmed);
        }
        const qint64 morning =
            labRows(QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS WHERE "
                                   "ORDER_ID='%1'")
                        .arg(orderId))
                .asInteger(QStringLiteral("CONFIRMATION_ID"));
        if (c.otherFolder)
            for (const QString& name :
                 QDir(folder.path()).entryList({QStringLiteral("SENT_ORDERS*")}, QDir::Files))
                QFile::remove(folder.file(name));
        // the afternoon's patient with the morning's first id
        addPatient(
            {1, QStringLiteral("LATER"), QStringLiteral("ANN"), {QStringLiteral("TSH")}, {}, {}});
        prompts.clear();
        const int posts = int(orderPosts().size());
        PrintCapture capture;
        const SendOutcome outcome = send(1);
        EXPECT_EQ(outcome.result, SendResult::IdTaken);
        EXPECT_TRUE(outcome.error.contains(orderId)) << outcome.error.toStdString();
        EXPECT_EQ(int(orderPosts().size()), posts) << "nothing was sent";
        ASSERT_EQ(noticeTexts().size(), 1);
        EXPECT_TRUE(noticeTexts()[0].contains(orderId)) << noticeTexts()[0].toStdString();
        EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 1);
        MemTable lab = labRows(QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE "
                                              "ORDER_ID='%1' AND NAME LIKE 'PATIENT%'")
                                   .arg(orderId));
        EXPECT_EQ(lab.asInteger(QStringLiteral("N")), 2) << "the morning's patients stay";
        EXPECT_EQ(labRows(QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS WHERE "
                                         "ORDER_ID='%1'")
                              .arg(orderId))
                      .asInteger(QStringLiteral("CONFIRMATION_ID")),
                  morning);
        dm->ibdb.execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        dm->ibdb.execute(QStringLiteral("DELETE FROM PATFILE"));
        // the laboratory's staff clear the day's order for the next case: an
        // account's own login may not delete at the laboratory
        sim.staffScript(QStringLiteral("DELETE FROM PATFILEDAILY WHERE ORDER_ID='%1';DELETE "
                                       "FROM PATFILE WHERE ORDER_ID='%1';DELETE FROM "
                                       "WEB_REMOTE_ORDERS WHERE ORDER_ID='%1';")
                            .arg(orderId));
    }
}

// A patient without procedure lines goes with a confirmed list only when it
// was on the list when the list was exported: one saved meanwhile (someone
// typing it on another workstation) stays, and so does one that got its
// lines meanwhile.
TEST_F(SendFinalList, theClearingTakesOnlyWhatWasOnTheListWhenItWasSent)
{
    addPatients(2);
    addPatient({3, QStringLiteral("EMPTY"), QStringLiteral("ANN"), {}, {}, {}});
    addPatient({4, QStringLiteral("TYPING"), QStringLiteral("BEN"), {}, {}, {}});
    progress.onHide = [this] {
        progress.onHide = nullptr;
        addPatient({5, QStringLiteral("LATER"), QStringLiteral("CAL"), {}, {}, {}});
        dm->ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {4, QStringLiteral("TSH")});
    };
    PrintCapture capture;
    EXPECT_EQ(send(1).result, SendResult::Confirmed);
    const ResultRows left =
        dm->ibdb.select(QStringLiteral("SELECT LABID FROM PATFILE ORDER BY LABID"));
    QList<int> labIds;
    for (const QVariantList& r : left.rows)
        labIds << r[0].toInt();
    EXPECT_EQ(labIds, (QList<int>{4, 5}));
}

// Two workstations sending one order list that they share on the test rig's
// Firebird server, against one laboratory simulator: the list reaches the
// laboratory whole and once, whoever sends and whenever.
#include "RigServer.h"
#include "SendFixture.h"
#include "app/StartedContext.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/RemovedPatients.h"
#include "platform/core/Error.h"
#include "printing/reports/LastList.h"
#include "server/order/OrderCalls.h"
#include "server/order/SendLock.h"
#include "server/order/SendParts.h"
#include "server/order/SentOrders.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>
#include <memory>
#include <thread>

namespace {

class SharedListSend : public SendFixture
{
protected:
    void SetUpOnRig() override
    {
        if (const QString missing = RigServer::unavailableReason(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        // the papers of every send here go to the rig's LABELS queue: the
        // capture holds the rig's lock for the whole test, so that they never
        // land among the jobs another test counts
        papers = std::make_unique<PrintCapture>();
        spec = RigServer::createDatabase(QStringLiteral("sharedsend"));
        server.setDatabaseName(spec);
        server.setCredentials(RigServer::user(), RigServer::password());
        server.open();
        addClinicCatalogue(server);
        for (const auto& [key, value] :
             {std::pair{"USER.ACCOUNT", "1234"}, std::pair{"USER.NAME", "ACME CLINIC"},
              std::pair{"BARCODE.PRINTER", "LABELS"}, std::pair{"REPORT.PRINTER", "LABELS"}})
            server.executeProcedure(
                QStringLiteral("ADD_CONFIG"),
                {QString::fromLatin1(key), QString::fromLatin1(value), QString()});
        joinServer(folder, QStringLiteral("1"));
        start();
        // the second workstation: a program folder of its own on the same
        // database; KESTROVA_HOME names it while it lives
        second = std::make_unique<TestFolder>();
        joinServer(*second, QStringLiteral("2"));
        ws2 = StartedContext(prompts2, clock);
        ws2->web2.settings().timeoutMs = 2000;
        ws2->download.settings().timeoutMs = 2000;
    }

    void TearDown() override
    {
        ws2.reset();
        second.reset();
        papers.reset();
    }

    // SERVER.TXT names the shared database; DEPLOYMENT.INI holds its login,
    // the simulator's addresses and the workstation number.
    void joinServer(const TestFolder& f, const QString& number)
    {
        f.installLogos();
        f.write(QStringLiteral("servers_dns_emp.ini"),
                serverListText({sim.baseUrl()}, QStringLiteral("MAXADDR=%1")).toUtf8());
        f.write(QStringLiteral("SERVER.TXT"), "SERVER=" + spec.toUtf8() + "\r\n");
        f.write(QStringLiteral("DEPLOYMENT.INI"),
                QStringLiteral("[Database]\r\nUser=%1\r\nPassword=%2\r\n[WebService]\r\nUser=%3\r\n"
                               "Password=%4\r\nReportsServer=%5\r\nRepositoryServer=%5\r\n"
                               "MakerSite=%5/\r\nLabDatabase=127.0.0.1:VELTRAN\r\nCaFile=%6\r\n"
                               "[Workstation]\r\nNumber=%7\r\n")
                    .arg(RigServer::user(), RigServer::password(), LabsimProcess::user(),
                         LabsimProcess::password(), sim.baseUrl(), LabsimProcess::caFile(), number)
                    .toUtf8());
    }

    // A patient named PATIENTn with its lines, stored by a workstation.
    static void addPatientOn(TDM& ws, int labId, const QStringList& codes = {QStringLiteral("CBC")})
    {
        ws.ibdb.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, "
                                       "AGE, AGEU, BDATE, RLABID) VALUES (?, ?, ?, 'ANN', 'F', 34, "
                                       "'Y', '1990-03-04', ?)"),
                        {labId, labId, QStringLiteral("PATIENT%1").arg(labId), testRlabid(labId)});
        for (const QString& code : codes)
            ws.ibdb.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {labId, code});
    }

    // The laboratory's patients of the account by name: how often each is
    // held, with how many lines.
    QMap<QString, QString> labPatients()
    {
        QMap<QString, QString> held;
        MemTable rows = labRows(QStringLiteral(
            "SELECT P.NAME, (SELECT COUNT(*) FROM PATFILEDAILY D WHERE D.LABID = P.LABID) AS N "
            "FROM PATFILE P WHERE P.ACCOUNT = 1234 AND P.NAME LIKE 'PATIENT%'"));
        for (; !rows.eof(); rows.next()) {
            QString& entry = held[rows.asText(QStringLiteral("NAME"))];
            entry += (entry.isEmpty() ? QString() : QStringLiteral(" ")) +
                     rows.asText(QStringLiteral("N"));
        }
        return held;
    }

    int sharedCount(const QString& table)
    {
        return server.select(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            .rows.value(0)
            .value(0)
            .toInt();
    }

    // Procedure lines whose patient is not on the list.
    int linesWithoutPatient()
    {
        return server
            .select(QStringLiteral("SELECT COUNT(*) FROM PATFILEDAILY D WHERE NOT EXISTS (SELECT 1 "
                                   "FROM PATFILE P WHERE P.PAT_IDX = D.PAT_IDX)"))
            .rows.value(0)
            .value(0)
            .toInt();
    }

    // Workstation 2 shows the shared list as it is now, on the patient.
    void showOnWorkstation2(int labId)
    {
        ws2->tbPats.reopen();
        ASSERT_TRUE(ws2->tbPats.locate(QStringLiteral("LABID"), labId));
    }

    SendOutcome sendFrom(TDM& ws, RecordingProgress& shown, std::chrono::milliseconds lockWait)
    {
        SendRequest request{1, QStringLiteral("Vs 10.0-WS")};
        request.lockWait = lockWait;
        return SendFinalList(SendPartsOf(ws), request, shown);
    }

    QString spec;
    Database server;
    std::unique_ptr<TestFolder> second;
    void startSlowedSendOnWorkstation1(QProcess& ws1, int delayMs);

    std::unique_ptr<PrintCapture> papers;
    ScriptedPrompts prompts2;
    std::unique_ptr<TDM> ws2;
    RecordingProgress progress2;
};

// Waits until the condition holds, for at most `seconds`.
bool waitFor(const std::function<bool()>& condition, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

// Workstation 1 sends the list with the tool, its confirmation query before
// "/ORDER" slowed by delayMs; returns once it has read the list and asks the
// laboratory about its id, the send lock held.
void SharedListSend::startSlowedSendOnWorkstation1(QProcess& ws1, int delayMs)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("WEB_REMOTE_ORDERS")},
               {QStringLiteral("delay_ms"), QString::number(delayMs)},
               {QStringLiteral("times"), QStringLiteral("1")}});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
    ws1.setProcessEnvironment(env);
    ws1.setProcessChannelMode(QProcess::MergedChannels);
    ws1.start(QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"),
              {QStringLiteral("send"), QStringLiteral("--yes"), QStringLiteral("--bags"),
               QStringLiteral("1")});
    ASSERT_TRUE(ws1.waitForStarted());
    // workstation 1 has read the list and asks the laboratory about its id
    ASSERT_TRUE(waitFor(
        [this] {
            return QJsonDocument(sim.requestsTo(QStringLiteral("/SELECT")))
                .toJson()
                .contains("WEB_REMOTE_ORDERS");
        },
        20));
}

// Workstation 1 sends three patients from the tool; its confirmation query
// before "/ORDER" is slowed down. Meanwhile workstation 2 stores a fourth
// patient and sends. Every patient must reach the laboratory exactly once
// with its line, and the shared list must end empty.
TEST_F(SharedListSend, twoSendsAtOnceLoseNoPatient)
{
    for (int labId = 1; labId <= 3; ++labId)
        addPatientOn(*dm, labId);
    QProcess ws1;
    ASSERT_NO_FATAL_FAILURE(startSlowedSendOnWorkstation1(ws1, 6000));

    addPatientOn(*ws2, 4);
    const SendOutcome outcome = sendFrom(*ws2, progress2, std::chrono::seconds(30));
    ASSERT_TRUE(ws1.waitForFinished(60000));
    const QString tool = QString::fromUtf8(ws1.readAll());
    EXPECT_EQ(ws1.exitCode(), 0) << tool.toStdString();
    // the second send waited for the first, then sent what the first left
    EXPECT_EQ(outcome.result, SendResult::Confirmed) << tool.toStdString();
    EXPECT_EQ(outcome.patientsSent, 1);
    EXPECT_EQ(outcome.orderId, testRlabid(4));
    EXPECT_TRUE(progress2.events.contains(
        QStringLiteral("show Waiting for another workstation's send...")));

    const QMap<QString, QString> expected{{QStringLiteral("PATIENT1, ANN"), QStringLiteral("1")},
                                          {QStringLiteral("PATIENT2, ANN"), QStringLiteral("1")},
                                          {QStringLiteral("PATIENT3, ANN"), QStringLiteral("1")},
                                          {QStringLiteral("PATIENT4, ANN"), QStringLiteral("1")}};
    EXPECT_EQ(labPatients(), expected) << tool.toStdString();
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILE")), 0);
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILEDAILY")), 0);
}

// While another workstation holds the list longer than this send waits,
// the send tells so and leaves everything as it was: nothing posted, no
// paper, the list in place.
TEST_F(SharedListSend, aSendThatFindsTheListBusyChangesNothing)
{
    addPatientOn(*ws2, 7);
    {
        SendLock other(server, QStringLiteral("workstation 1"), std::chrono::milliseconds(0));
        ASSERT_TRUE(other.held());
        const SendOutcome outcome = sendFrom(*ws2, progress2, std::chrono::milliseconds(300));
        EXPECT_EQ(outcome.result, SendResult::OtherSending);
        EXPECT_TRUE(orderPosts().isEmpty());
        EXPECT_TRUE(papers->newJobFiles(QStringLiteral("LABELS")).isEmpty());
        const QList<ScriptedPrompts::Shown> shown = prompts2.shownOfKind(QStringLiteral("notice"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].second.startsWith(
            QStringLiteral("Another workstation is sending the order list.")))
            << shown[0].second.toStdString();
    }
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILEDAILY")), 1);
    // the hold ended with its owner: the next send goes through
    EXPECT_EQ(sendFrom(*ws2, progress2, std::chrono::milliseconds(300)).result,
              SendResult::Confirmed);
}

// A send that one workstation left after "/ORDER" (its program died) is
// finished by the next send of another workstation: the same order id is
// sent again and confirmed, not refused as another list's.
TEST_F(SharedListSend, anotherWorkstationFinishesASendLeftAfterPosting)
{
    for (int labId = 1; labId <= 2; ++labId)
        addPatientOn(*dm, labId);
    // workstation 1's send got as far as the laboratory's confirmation
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("WEB_REMOTE_ORDERS")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    EXPECT_EQ(send().result, SendResult::NotSent);
    sim.reset();
    const SendParts parts = SendPartsOf(*dm);
    RecordOrderPosted(dm->ibdb, parts.folder.sentOrders, testRlabid(1), QStringLiteral("1"));
    ASSERT_TRUE(SendOrder(parts.lab, parts.folder, testRlabid(1)).ok());

    const SendOutcome outcome = sendFrom(*ws2, progress2, std::chrono::seconds(1));
    EXPECT_EQ(outcome.result, SendResult::Confirmed);
    EXPECT_EQ(outcome.orderId, testRlabid(1));
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILE")), 0);
}

// "kestrova-cli report order-list --final ID" on any workstation of the
// database prints the order sent under ID, whichever workstation sent it;
// an id nobody sent is refused.
TEST_F(SharedListSend, theFinalListOfAnOrderIsFoundByEveryWorkstation)
{
    addPatientOn(*dm, 1, {QStringLiteral("CBC"), QStringLiteral("GLU")});
    ASSERT_EQ(send().result, SendResult::Confirmed);
    MemTable kept = LoadSentList(ws2->ibdb, ws2->ExeDir, testRlabid(1));
    EXPECT_EQ(kept.recordCount(), 2);
    EXPECT_EQ(kept.asText(QStringLiteral("RLABID")), testRlabid(1));

    const auto report = [this](const QString& orderId) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), second->path());
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"),
                   {QStringLiteral("report"), QStringLiteral("order-list"),
                    QStringLiteral("--final"), orderId, QStringLiteral("--pdf"),
                    second->file(QStringLiteral("final.pdf"))});
        EXPECT_TRUE(tool.waitForFinished(60000));
        return std::pair{tool.exitCode(), QString::fromUtf8(tool.readAll())};
    };
    const auto [code, out] = report(testRlabid(1));
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(second->file(QStringLiteral("final.pdf"))));
    const auto [unknownCode, unknownOut] = report(testRlabid(9));
    EXPECT_NE(unknownCode, 0);
    EXPECT_TRUE(unknownOut.contains(QStringLiteral("no order list was sent under the order id")))
        << unknownOut.toStdString();
}

// Workstation 2 stores a patient it is typing (no procedure yet) while
// workstation 1 sends the list, which takes the patient off it. What
// workstation 2 then saves and adds is stored again as a new patient with
// a new Lab ID, and the user is told; no procedure line is left without
// its patient.
TEST_F(SharedListSend, typingThatAnotherSendRemovedIsStoredAgain)
{
    addPatientOn(*dm, 900); // beyond the ids the generator hands out here
    NewPatient(*ws2);
    ws2->tbPats.setValue(QStringLiteral("PLAST"), QStringLiteral("TYPED"));
    ws2->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("KEPT"));
    SavePatient(*ws2);
    const int typedLabId = ws2->tbPats.value(QStringLiteral("LABID")).toInt();
    const QString typedId = ws2->tbPats.text(QStringLiteral("RLABID"));

    ASSERT_EQ(send().result, SendResult::Confirmed);
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILE")), 0); // cleared with the list

    ws2->tbPats.edit();
    ws2->tbPats.setValue(QStringLiteral("AGE"), 40);
    ws2->tbPats.setValue(QStringLiteral("AGEU"), QStringLiteral("Y"));
    SavePatient(*ws2);
    const ResultRows stored = server.select(
        QStringLiteral("SELECT LABID, RLABID, PNAME, AGE FROM PATFILE WHERE PLAST = 'TYPED'"));
    ASSERT_EQ(stored.rows.size(), 1);
    const int newLabId = stored.value(0, QStringLiteral("LABID")).toInt();
    EXPECT_NE(newLabId, typedLabId);
    EXPECT_EQ(stored.value(0, QStringLiteral("PNAME")).toString(), QStringLiteral("KEPT"));
    EXPECT_EQ(stored.value(0, QStringLiteral("AGE")).toInt(), 40);
    EXPECT_EQ(ws2->tbPats.value(QStringLiteral("LABID")).toInt(), newLabId);
    const QList<ScriptedPrompts::Shown> shown = prompts2.shownOfKind(QStringLiteral("notice"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, QStringLiteral("Patient stored again"));
    EXPECT_TRUE(shown[0].second.contains(typedId)) << shown[0].second.toStdString();
    EXPECT_TRUE(shown[0].second.contains(stored.value(0, QStringLiteral("RLABID")).toString()));

    EXPECT_EQ(AddProcedure(*ws2, QStringLiteral("CBC")), AddOutcome::Added);
    EXPECT_EQ(PatientLineCount(*ws2), 1);
    EXPECT_EQ(linesWithoutPatient(), 0);
}

// A patient that workstation 2 still shows was sent by workstation 1: a
// procedure added to it, one at a time or from the selection panel, is
// refused with the order it went with, and nothing is stored.
TEST_F(SharedListSend, aProcedureForAPatientAlreadySentIsRefused)
{
    addPatientOn(*ws2, 5);
    showOnWorkstation2(5);
    ASSERT_EQ(send().result, SendResult::Confirmed);

    EXPECT_EQ(AddProcedure(*ws2, QStringLiteral("GLU")), AddOutcome::AlreadySent);
    int printed = 0;
    const SelectedAdded fromPanel =
        AddSelectedProcedures(*ws2, {QStringLiteral("TSH")}, [&printed] { ++printed; });
    EXPECT_EQ(fromPanel.sentWithOrder, testRlabid(5));
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILEDAILY")), 0);
    const QList<ScriptedPrompts::Shown> shown = prompts2.shownOfKind(QStringLiteral("notice"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].first, QStringLiteral("Procedure not added"));
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("with the order %1").arg(testRlabid(5))))
        << shown[0].second.toStdString();
}

// A procedure added to a patient while another workstation's send of the
// list is on its way waits for that send: the patient then left with the
// order, and the procedure is refused with it, rather than stored behind the
// sent patient and sent again in a second order.
TEST_F(SharedListSend, aLineAddedWhileTheListIsSentWaitsAndIsRefused)
{
    addPatientOn(*dm, 1);
    showOnWorkstation2(1);
    QProcess ws1;
    ASSERT_NO_FATAL_FAILURE(startSlowedSendOnWorkstation1(ws1, 3000));

    EXPECT_EQ(AddProcedure(*ws2, QStringLiteral("GLU")), AddOutcome::AlreadySent);
    ASSERT_TRUE(ws1.waitForFinished(60000));
    EXPECT_EQ(ws1.exitCode(), 0) << ws1.readAll().toStdString();
    EXPECT_EQ(labPatients(),
              (QMap<QString, QString>{{QStringLiteral("PATIENT1, ANN"), QStringLiteral("1")}}));
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILE")), 0);
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILEDAILY")), 0);
}

// Lines of two workstations that waited for one send are both added once the
// send lets the list go: the line that takes the lock's row second began
// before the first one let it go, and takes it again in a new transaction
// instead of failing in its old one until its wait is over.
TEST_F(SharedListSend, linesThatWaitedForOneSendAreAllAddedAfterIt)
{
    addPatientOn(*dm, 1);
    addPatientOn(*dm, 2);
    auto send = std::make_unique<SendLock>(server, QStringLiteral("workstation 9"),
                                           std::chrono::seconds(0));
    ASSERT_TRUE(send->held());
    QString outcome[2];
    std::vector<std::thread> typists;
    for (int labId : {1, 2})
        typists.emplace_back([this, labId, &outcome] {
            Database db;
            db.openLike(server);
            try {
                outcome[labId - 1] = AddLineToStoredPatient(db, labId, QStringLiteral("GLU"))
                                         ? QStringLiteral("added")
                                         : QStringLiteral("patient gone");
            } catch (const KestrovaError& e) {
                outcome[labId - 1] = e.text();
            }
        });
    QThread::msleep(1500); // both lines wait for the send
    send.reset();
    for (std::thread& t : typists)
        t.join();
    EXPECT_EQ(outcome[0], QStringLiteral("added"));
    EXPECT_EQ(outcome[1], QStringLiteral("added"));
    EXPECT_EQ(sharedCount(QStringLiteral("PATFILEDAILY")), 4);
}

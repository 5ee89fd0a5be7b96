// A clinic's whole day in the program's real windows: the login, the
// catalogue arriving with the start-up check, patients typed and imported
// from a folder, procedures chosen, labels printed, collection times set,
// the preliminary order list and the barcode order sheet in the preview and
// on paper, the list sent, confirmed and cleared, its bag labels and final
// list printed; and the same day with the laboratory unreachable when the
// list goes, sent again later under the same order id. The laboratory is a simulator of its own,
// the printers are the rig's CUPS queues (every job captured, its PDF text read back and its
// barcodes decoded), the database an embedded one.
#include "ClinicDayFixture.h"
#include "entry/windows/SelectionPanel.h"
#include "platform/widgets/RoundedPanel.h"
#include "printing/windows/ReportPreviewPanel.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

const QString kAccount = QStringLiteral("1234");

// What the reader decodes from a specimen label: the patient's id and the
// department group's code in Code 39.
QString label(const QString& rlabid, const char* group)
{
    return QStringLiteral("Code39\t") + rlabid + QString::fromLatin1(group);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class ClinicDayTest : public ClinicDay
{
protected:
    // A patient of the day: what identifies it in every paper and table.
    struct DayPatient
    {
        QString rlabid;
        QString name; // "LAST, FIRST" as the lists print it
        QStringList codes;
    };

    // The morning: login, start-up check, printers, two typed patients, two
    // imported ones, a collection time. Returns the day's patients.
    QList<DayPatient> morning()
    {
        QList<DayPatient> day;
        // the login window comes up over the main window
        showAndLogIn(QStringLiteral("demo"), QStringLiteral("demo2026"));
        EXPECT_TRUE(loginGood);
        EXPECT_FALSE(loginEnded);

        // the start-up check brings the catalogue and the departments
        waitForStartupCheck();
        EXPECT_EQ(localRows(QStringLiteral("PROCEDURES")),
                  labValue(QStringLiteral("SELECT COUNT(*) FROM WEB_PROCEDURES")).toInt());
        EXPECT_EQ(localRows(QStringLiteral("DEPTS WHERE DEPTID2 IN ('CHEM', 'HEMA')")), 2);
        EXPECT_EQ(dm->account.AccountNo, kAccount);
        EXPECT_TRUE(find<QLabel>("lbVersion")->text().startsWith(QStringLiteral("Vs 10.0-")));

        choosePrinters();
        EXPECT_EQ(config("BARCODE.PRINTER"), QStringLiteral("LABELS"));
        EXPECT_EQ(config("BARCODE.DRIVER"), QStringLiteral("G"));
        EXPECT_EQ(config("REPORT.PRINTER"), QStringLiteral("Office_Laser"));

        // a patient typed, procedures from the selection panel: the labels
        // print at once, one per department (both are chemistry here)
        const QString first = typePatient({QStringLiteral("halvorsen"), QStringLiteral("maren"),
                                           QStringLiteral("03151961"), QStringLiteral("f"),
                                           QStringLiteral("dr okafor")});
        EXPECT_EQ(dm->tbPats.value(QStringLiteral("AGE")).toInt(), 65);
        addInSelectionPanel({QStringLiteral("1003"), QStringLiteral("1026")});
        EXPECT_EQ(labelBarcodes(1), QStringList{label(first, "CH")});
        day << DayPatient{first,
                          QStringLiteral("HALVORSEN, MAREN"),
                          {QStringLiteral("1003"), QStringLiteral("1026")}};

        // a second one, procedures by code on the procedures page, then
        // "Print All" there: a chemistry and a hematology label
        const QString second = typePatient({QStringLiteral("brennan"), QStringLiteral("liam"),
                                            QStringLiteral("11021988"), QStringLiteral("m"),
                                            QStringLiteral("dr okafor")});
        addOnProceduresPage({QStringLiteral("1191"), QStringLiteral("1003")});
        EXPECT_EQ(capture->newJobFiles(QStringLiteral("LABELS")), QStringList());
        click("btPrintAllP");
        EXPECT_EQ(labelBarcodes(2), (QStringList{label(second, "CH"), label(second, "HE")}));
        day << DayPatient{second,
                          QStringLiteral("BRENNAN, LIAM"),
                          {QStringLiteral("1191"), QStringLiteral("1003")}};

        // orders of other systems dropped into a folder, imported with
        // their labels printed
        const QString inbox = folder.file(QStringLiteral("inbox/"));
        dropOrderFiles(inbox);
        const QString log = importFolder(inbox);
        EXPECT_EQ(log.count(QStringLiteral("Patient imported")), 2) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("NOT FOUND"))) << log.toStdString();
        EXPECT_EQ(QDir(inbox).entryList(QDir::Files), QStringList());
        EXPECT_EQ(QDir(folder.file(QStringLiteral("import/orders"))).entryList(QDir::Files),
                  (QStringList{QStringLiteral("orm_5001.hl7"), QStringLiteral("walkin.txt")}));
        const QString hl7Id = localText(QStringLiteral("NAKAMURA"), QStringLiteral("RLABID"));
        const QString commaId = localText(QStringLiteral("DIAZ"), QStringLiteral("RLABID"));
        EXPECT_EQ(labelBarcodes(3),
                  sorted({label(hl7Id, "CH"), label(hl7Id, "HE"), label(commaId, "HE")}));
        day << DayPatient{hl7Id,
                          QStringLiteral("NAKAMURA, EMI K"),
                          {QStringLiteral("1191"), QStringLiteral("1026")}};
        day << DayPatient{commaId, QStringLiteral("DIAZ, ROSA"), {QStringLiteral("1203")}};

        // the first patient's fasting glucose was drawn at 8:45
        choosePatient(first);
        setCollectionTimes({QStringLiteral("1003")}, QDateTime(today(), QTime(8, 45)));
        const QStringList times = localText(QStringLiteral("HALVORSEN"), QStringLiteral("XLIST"))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_TRUE(times.contains(QStringLiteral("1003=12/14/2026 08:45:00 am")))
            << times.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(times.size(), 2);
        EXPECT_EQ(errorsShown(), QStringList());
        return day;
    }

    // "Preliminary Order List": the preview, then its "Print". Every patient
    // with its id and codes is on both.
    void preliminaryList(const QList<DayPatient>& day)
    {
        click("btOrders");
        ASSERT_TRUE(find<RoundedPanel>("oPanel")->isVisible());
        const QString shown = pdfText(preview()->document().toPdf());
        EXPECT_TRUE(shown.contains(QStringLiteral("PRELIMINARY PATIENT LIST")))
            << shown.toStdString();
        click(preview(), "btPrint");
        const QString printed = pdfText(reportJob());
        for (const DayPatient& p : day) {
            for (const QString& text : QStringList{p.rlabid, p.name} + p.codes) {
                EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " not shown";
                EXPECT_TRUE(printed.contains(text)) << text.toStdString() << " not printed";
            }
        }
        click(preview(), "btClosePrn");
        EXPECT_FALSE(find<RoundedPanel>("oPanel")->isVisible());
    }

    // The PDF417 symbols of a barcode order sheet hold each patient's
    // order: id, name, account and procedure codes.
    void expectSheetHolds(const QByteArray& pdf, const QList<DayPatient>& day)
    {
        const QMap<QString, QStringList> symbols = sheetSymbols(pdf);
        EXPECT_EQ(symbols.size(), day.size())
            << QStringList(symbols.keys()).join(u',').toStdString();
        for (const DayPatient& p : day) {
            const QStringList fields = symbols.value(p.rlabid);
            ASSERT_EQ(fields.size(), 21) << p.rlabid.toStdString(); // twenty, each with "|"
            EXPECT_EQ(fields[2], p.name);
            EXPECT_EQ(fields[7], kAccount);
            for (const QString& code : p.codes)
                EXPECT_TRUE(fields[16].contains(code + QLatin1Char(',')))
                    << fields[16].toStdString();
        }
    }

    // "Barcode Order": the sheet in the preview, then on paper.
    void barcodeSheet(const QList<DayPatient>& day)
    {
        click("btOrderBC");
        ASSERT_TRUE(find<RoundedPanel>("oPanel")->isVisible());
        expectSheetHolds(preview()->document().toPdf(), day);
        click(preview(), "btPrint");
        expectSheetHolds(reportJob(), day);
        click(preview(), "btClosePrn");
    }

    // " Send Final List", both questions answered Yes, the number of sample
    // bags typed.
    void sendFinalList(const QString& bags)
    {
        prompts.queueAnswer(true);
        prompts.queueAnswer(true);
        prompts.queueAnswer(bags);
        click("btSendBatch");
        EXPECT_TRUE(find<QPushButton>("btSendBatch")->isEnabled());
        EXPECT_FALSE(find<QWidget>("ComPanel")->isVisible());
        EXPECT_FALSE(main->FinalList);
    }

    // The laboratory's confirmation id of an order; 0 when it has none.
    int labConfirmation(const QString& orderId)
    {
        return labValue(QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS WHERE "
                                       "ACCOUNT=%1 AND ORDER_ID='%2'")
                            .arg(kAccount, orderId))
            .toInt();
    }

    // The laboratory's tables hold the order: every patient of the day by id
    // and name, every procedure line, the number of patients.
    void expectLaboratoryHolds(const QString& orderId, const QList<DayPatient>& day)
    {
        const QString where =
            QStringLiteral(" WHERE ACCOUNT=%1 AND ORDER_ID='%2'").arg(kAccount, orderId);
        const MemTable patients =
            labQuery(QStringLiteral("SELECT RLABID, NAME FROM PATFILE") + where);
        QStringList received;
        for (int r = 0; r < patients.rowCount(); ++r)
            received << patients.value(r, 0).toString() + QLatin1Char('=') +
                            patients.value(r, 1).toString();
        const MemTable lines =
            labQuery(QStringLiteral("SELECT GENERICCODE FROM PATFILEDAILY") + where);
        QStringList codes;
        for (int r = 0; r < lines.rowCount(); ++r)
            codes << lines.value(r, 0).toString();
        QStringList sent;
        QStringList sentCodes;
        for (const DayPatient& p : day) {
            sent << p.rlabid + QLatin1Char('=') + p.name;
            sentCodes += p.codes;
        }
        EXPECT_EQ(sorted(received), sorted(sent));
        EXPECT_EQ(sorted(codes), sorted(sentCodes));
        EXPECT_EQ(
            labValue(QStringLiteral("SELECT PATIENTS FROM WEB_REMOTE_ORDERS") + where).toInt(),
            day.size());
    }

    // The papers of a confirmed send: a bag label per bag with the order id,
    // then the final order list with every patient.
    void expectFinalPapers(const QString& orderId, int bags, const QList<DayPatient>& day)
    {
        EXPECT_EQ(labelBarcodes(bags), QStringList(bags, QStringLiteral("Code39\t") + orderId));
        const QString finalList = pdfText(reportJob());
        EXPECT_TRUE(finalList.contains(QStringLiteral("FINAL PATIENT LIST - ") + orderId))
            << finalList.toStdString();
        for (const DayPatient& p : day)
            for (const QString& text : QStringList{p.rlabid, p.name} + p.codes)
                EXPECT_TRUE(finalList.contains(text)) << text.toStdString() << " not printed";
    }

    // After a confirmed send the local list is empty and the order id kept.
    void expectClearedList(const QString& orderId, const QList<DayPatient>& day)
    {
        for (const char* table : {"PATFILE", "PATFILEDAILY", "MESSAGES"})
            EXPECT_EQ(localRows(QString::fromLatin1(table)), 0) << table;
        EXPECT_EQ(config("ORDERID"), orderId);
        const QByteArray last = folder.read(QStringLiteral("Last.xml"));
        for (const DayPatient& p : day)
            EXPECT_TRUE(last.contains(p.rlabid.toUtf8())) << p.rlabid.toStdString();
    }

    // " Send Final List" with that many sample bags, confirmed by the
    // laboratory: it holds the order, the papers print, the list is cleared.
    void sendConfirmed(const QString& orderId, int bags, const QList<DayPatient>& day)
    {
        sendFinalList(QString::number(bags));
        const int confirmation = labConfirmation(orderId);
        EXPECT_GT(confirmation, 100);
        EXPECT_EQ(noticeTexts(),
                  QStringList{
                      QStringLiteral("Order Posted -  / Confirmation ID : %1").arg(confirmation)});
        expectLaboratoryHolds(orderId, day);
        expectFinalPapers(orderId, bags, day);
        expectClearedList(orderId, day);
    }

    ReportPreviewPanel* preview() { return find<ReportPreviewPanel>("ReportPreview"); }

    QString localText(const QString& last, const QString& field)
    {
        return dm->ibdb
            .select(QStringLiteral("SELECT ") + field +
                        QStringLiteral(" FROM PATFILE WHERE PLAST = ?"),
                    {last})
            .value(0, field)
            .toString();
    }
};

TEST_F(ClinicDayTest, FromTheLoginToTheConfirmedSendAndTheFinalList)
{
    const QList<DayPatient> day = morning();
    ASSERT_EQ(day.size(), 4);
    EXPECT_EQ(localRows(QStringLiteral("PATFILE")), 4);
    EXPECT_EQ(localRows(QStringLiteral("PATFILEDAILY")), 7);

    preliminaryList(day);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Last.xml"))));
    barcodeSheet(day);
    EXPECT_EQ(errorsShown(), QStringList());
    EXPECT_EQ(noticeTexts(), QStringList());

    // the list goes with two sample bags; its order id is the id of the
    // first patient entered
    const QString orderId = day[0].rlabid;
    sendConfirmed(orderId, 2, day);
    // the collection time travelled with its patient
    EXPECT_TRUE(
        labValue(QStringLiteral("SELECT XLIST FROM PATFILE WHERE ACCOUNT=%1 AND RLABID='%2'")
                     .arg(kAccount, orderId))
            .toString()
            .contains(QStringLiteral("1003=12/14/2026 08:45:00 am")));

    // later: one more bag label of the sent list, and "New Order List" on
    // the empty list clears nothing
    prompts.queueAnswer(QStringLiteral("1"));
    click("btSampleBag");
    EXPECT_EQ(labelBarcodes(1), QStringList{QStringLiteral("Code39\t") + orderId});
    click("btNewBatch");
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("info")).size(), 1);
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("info"))[0].second,
              QStringLiteral("NO DATA TO BE CLEARED"));
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(ClinicDayTest, TheLaboratoryUnreachableAtSendTimeThenTheSameListSentLater)
{
    const QList<DayPatient> day = morning();
    const QString orderId = day[0].rlabid;

    // no laboratory server answers when the list goes: it stays, and the
    // barcode order sheet prints instead
    sim.fault({{QStringLiteral("path"), QStringLiteral("qrx80z.dll")},
               {QStringLiteral("drop"), QStringLiteral("1")}});
    sendFinalList(QStringLiteral("1"));
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral("Server unreachable / Check Internet Connection")});
    EXPECT_EQ(localRows(QStringLiteral("PATFILE")), 4);
    EXPECT_EQ(localRows(QStringLiteral("PATFILEDAILY")), 7);
    EXPECT_EQ(config("ORDERID"), QString());
    expectSheetHolds(reportJob(), day);
    QTest::qWait(300);
    EXPECT_EQ(capture->newJobFiles(QStringLiteral("LABELS")), QStringList()); // no bag label
    sim.reset();
    EXPECT_EQ(labConfirmation(orderId), 0); // nothing arrived

    // later the laboratory answers: the same list goes under the same id
    prompts.clear();
    sendConfirmed(orderId, 1, day);
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(ClinicDayTest, APatientTypedAndLabelledWithoutTheMouse)
{
    showAndLogIn(QStringLiteral("demo"), QStringLiteral("demo2026"));
    waitForStartupCheck();
    choosePrinters();
    activateMain();
    // keys go where the focus is (with no box focused, to the main window)
    const auto focused = [this]() -> QWidget* {
        QWidget* box = QApplication::focusWidget();
        return box ? box : main.get();
    };
    const auto keys = [&focused](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
        // a button's shortcut clicks it as the mouse would, a moment later
        QTest::qWait(modifiers & Qt::ControlModifier ? 250 : 20);
    };
    const auto text = [&focused](const QString& typed) { QTest::keyClicks(focused(), typed); };
    // the key sequence of the README
    keys(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), find<QLineEdit>("eLast"));
    text(QStringLiteral("lindqvist"));
    keys(Qt::Key_Tab);
    text(QStringLiteral("sofia"));
    keys(Qt::Key_Tab);
    text(QStringLiteral("07221979"));
    keys(Qt::Key_Tab);
    text(QStringLiteral("f"));
    keys(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), find<QLineEdit>("eDR"));
    text(QStringLiteral("dr okafor"));
    keys(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(find<SelectionPanel>("Panel1")->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), find<QListWidget>("chkProcs"));
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            keys(Qt::Key_Down);
        keys(Qt::Key_Space);
    }
    keys(Qt::Key_Return);
    EXPECT_FALSE(find<SelectionPanel>("Panel1")->isVisible());

    EXPECT_EQ(localRows(QStringLiteral("PATFILE WHERE PLAST='LINDQVIST' AND PNAME='SOFIA' AND "
                                       "SEX='F' AND AGE=47 AND PHYSICIAN='DR OKAFOR'")),
              1);
    EXPECT_EQ(localRows(QStringLiteral("PATFILEDAILY")), 3);
    // the first procedures printed the patient's labels, one per department group
    const QString rlabid = dm->tbPats.text(QStringLiteral("RLABID"));
    const int groups = dm->ibdb
                           .select(QStringLiteral("SELECT COUNT(*) FROM GET_BARCODES(?)"),
                                   {dm->tbPats.value(QStringLiteral("PAT_IDX"))})
                           .rows[0][0]
                           .toInt();
    ASSERT_GT(groups, 0);
    for (const QString& read : labelBarcodes(groups))
        EXPECT_TRUE(read.startsWith(QStringLiteral("Code39\t") + rlabid)) << read.toStdString();
    EXPECT_EQ(errorsShown(), QStringList());
}

/*
 * Drives the pass key, prices and corrections windows the way a person would, with QTest clicks
 * and key presses on children found by object name. Results are then read from the grids, the
 * prompts and the laboratory's tables. SetUp stores a three-entry insurance list before starting
 * the context, so the corrections window has codes to offer. Faults set on sim show how each
 * window behaves when a request fails.
 */
#include "NamedChild.h"
#include "SyncFixture.h"
#include "platform/widgets/ErrorBox.h"
#include "server/RemoteCalls.h"
#include "server/windows/TfCorrect.h"
#include "server/windows/TfPassKey.h"
#include "server/windows/Tfprices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The windows of the account services on a started context and a
// simulator, used as a person uses them.
class AccountWindows : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // Three CRLF-separated entries, so the corrections insurance combo holds 3 items.
        setConfig(QStringLiteral("INSURANCE.LIST"), QString(),
                  QStringLiteral("MCR=00431\r\nBCBS=00781\r\nAETNA=60054"));
        start();
    }

    template <typename T> static T* find(QWidget* w, const char* name) { return named<T>(w, name); }
    static void click(QWidget* w, const char* name)
    {
        QTest::mouseClick(named<QPushButton>(w, name), Qt::LeftButton);
    }
    // Reads one column of the grid's model as text, every row, for comparisons by code.
    static QStringList column(QTableView* grid, int column)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, column).data().toString();
        return values;
    }

    UseWindowPrompts windowPrompts{prompts};
};

// The typed key is turned to upper case and must equal the stored pass key. A wrong key and an
// empty stored key are both refused. A lower-case stored key can never match.
TEST_F(AccountWindows, ThePassKeyOpensOnlyWithTheRightKey)
{
    TfPassKey window(*dm);
    auto* key = find<QLineEdit>(&window, "Edit1");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const struct
    {
        const char* passKey;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"KV7731", "kv7731", true}, // typing turns upper case
        {"KV7731", "KV773", false},
        {"", "", false},             // no key known yet: nothing opens
        {"kv7731", "kv7731", false}, // a lower-case key can never be typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // One window is reused for every case, which is why the field is checked empty at each
        // showing.
        dm->account.PassKey = QString::fromLatin1(c.passKey);
        window.show();
        EXPECT_TRUE(key->text().isEmpty()); // emptied at every showing
        // Only the prompts after this point belong to this case.
        const qsizetype noticesBefore = prompts.shown().size();
        QTest::keyClicks(key, QString::fromLatin1(c.typed));
        QTest::keyClick(key, Qt::Key_Return);
        // Return closes the window whether or not the key matched.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.keyAccepted(), c.accepted);
        EXPECT_EQ(window.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        // a wrong key says so; the right one opens without a word
        const QList<ScriptedPrompts::Shown> shown = prompts.shown().mid(noticesBefore);
        if (c.accepted) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].first, QStringLiteral("Wrong PassKey"));
        }
    }
}

// The prices grid stays empty until btGetPrices loads 318 rows. A code filter starts at the second
// character typed. The description filter ignores case and replaces the code filter. btClean and
// btClose both clear the filters, and btClose also empties the grid.
TEST_F(AccountWindows, PricesLoadAndNarrowAsTheUserTypes)
{
    Tfprices window(*dm);
    window.show();
    auto* grid = find<QTableView>(&window, "DBGrid1");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("fprices"));
    click(&window, "btGetPrices");
    ASSERT_EQ(grid->model()->rowCount(), 318);
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("VOSK-CODE"), QStringLiteral("DESCRIPTION"),
                                    QStringLiteral("LIST_PRICE"), QStringLiteral("DISCOUNT_PRICE"),
                                    QStringLiteral("SPECIAL_PRICE"), QStringLiteral("DEPT_NAME")}));
    // Rows are found by code, not by position. Prices are shown with two decimals and aligned
    // right.
    const int at = int(column(grid, 0).indexOf(QStringLiteral("1264")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(grid->model()->index(at, 4).data().toString(), QStringLiteral("12.21"));
    const int csf = int(column(grid, 0).indexOf(QStringLiteral("1242")));
    EXPECT_EQ(grid->model()->index(csf, 2).data().toString(), QStringLiteral("33.60"));
    EXPECT_EQ(grid->model()->index(at, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);

    // the code search narrows from its second character on
    auto* code = find<QLineEdit>(&window, "Edit1");
    // One character leaves all 318 rows; the second narrows to codes that start with "12".
    QTest::keyClicks(code, QStringLiteral("1"));
    EXPECT_EQ(grid->model()->rowCount(), 318);
    QTest::keyClicks(code, QStringLiteral("2"));
    const QStringList codes = column(grid, 0);
    EXPECT_GT(codes.size(), 0);
    EXPECT_LT(codes.size(), 318);
    for (const QString& c : codes)
        EXPECT_TRUE(c.startsWith(QStringLiteral("12"))) << c.toStdString();

    // the description search, in any case; the last filter set wins
    auto* words = find<QLineEdit>(&window, "Edit2");
    // Typing turns to upper case, and the match still ignores case.
    QTest::keyClicks(words, QStringLiteral("gLu"));
    EXPECT_EQ(words->text(), QStringLiteral("GLU"));
    const QStringList descriptions = column(grid, 1);
    EXPECT_GE(descriptions.size(), 3);
    for (const QString& d : descriptions)
        EXPECT_TRUE(d.contains(QStringLiteral("glu"), Qt::CaseInsensitive)) << d.toStdString();

    click(&window, "btClean");
    // btClean brings back all 318 rows and empties both search fields.
    EXPECT_EQ(grid->model()->rowCount(), 318);
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(words->text().isEmpty());

    // closing unbinds the grid and forgets the filter
    QTest::keyClicks(code, QStringLiteral("12"));
    click(&window, "btClose");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(code->text().isEmpty());
    // Closing also drops the filter from the prices data, not just the text fields.
    EXPECT_FALSE(window.prices().isFiltered());
}

TEST_F(AccountWindows, AFailedPriceQueryShowsNoOtherResult)
{
    // Succeeds before the fault is set, so the failure below comes from the fault alone.
    ASSERT_TRUE(RemoteSelect(*dm, QStringLiteral("SELECT * FROM DEPTS")).ok());
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    Tfprices window(*dm);
    window.show();
    click(&window, "btGetPrices");
    EXPECT_EQ(find<QTableView>(&window, "DBGrid1")->model()->rowCount(), 0);
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Connection Fail / Try later")});
    // The "bar" widget is hidden again after the failure.
    EXPECT_FALSE(find<QWidget>(&window, "bar")->isVisible());
}

// A new batch loads 5 rows. Member ids typed in are kept when another row is selected, and an
// insurance is saved with btSavePat. A failed upload keeps every row. A second upload sends the
// corrections, clears the grid and updates the laboratory's PATFILE rows.
TEST_F(AccountWindows, CorrectionsAreEditedAndSent)
{
    TfCorrect window(*dm);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Correct Information"));
    auto* insurance = find<QComboBox>(&window, "InsCombo");
    EXPECT_EQ(insurance->count(), 3); // the insurance codes of the demographics page
    click(&window, "btNewBatch");
    auto* grid = find<QTableView>(&window, "CRDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 5);
    // DBEdit1 follows the selected row's second column.
    EXPECT_EQ(find<QLineEdit>(&window, "DBEdit1")->text(), column(grid, 1).value(0));
    EXPECT_TRUE(find<QLineEdit>(&window, "eLast")->isReadOnly());
    const QString firstLabId = column(grid, 1).value(0);

    // the first row gets a member id; moving to the next row keeps it
    auto* member = find<QLineEdit>(&window, "DBEdit2");
    member->clear();
    QTest::keyClicks(member, QStringLiteral("m-77"));
    // Member ids are turned to upper case as typed.
    EXPECT_EQ(member->text(), QStringLiteral("M-77"));
    // Selecting another row keeps the member id typed on the first.
    grid->selectRow(1);
    EXPECT_EQ(column(grid, 8).value(0), QStringLiteral("M-77"));
    // the second gets an insurance, saved with the button
    insurance->setCurrentText(QStringLiteral("AETNA"));
    click(&window, "btSavePat");
    EXPECT_EQ(column(grid, 7).value(1), QStringLiteral("AETNA"));

    // a failed upload keeps what was typed on the screen
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SCRIPT")},
               {QStringLiteral("status"), QStringLiteral("500")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    click(&window, "AdvGlowButton1");
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Connection Fail / Try later")});
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(column(grid, 8).value(0), QStringLiteral("M-77"));

    // The retry sends 4 corrections, then clears the grid and the edit fields.
    click(&window, "AdvGlowButton1");
    // the upload says what it sent
    EXPECT_EQ(noticeTexts().last(),
              QStringLiteral("Upload Corrected / 4 correction(s) sent to the laboratory."));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(find<QLineEdit>(&window, "DBEdit1")->text().isEmpty());
    // The member id arrives on the laboratory's not-yet-received row for the first lab id.
    MemTable lab =
        labQuery(QStringLiteral("SELECT MEMBERID FROM PATFILE WHERE RECVDATE IS NULL AND LABID=%1")
                     .arg(firstLabId));
    lab.open();
    EXPECT_EQ(lab.asText(QStringLiteral("MEMBERID")), QStringLiteral("M-77"));
}

// A failed reload of a new batch keeps the 5 shown rows and the selected row's text, and hides
// "pb".
TEST_F(AccountWindows, AFailedDownloadKeepsTheListShown)
{
    TfCorrect window(*dm);
    window.show();
    click(&window, "btNewBatch");
    auto* grid = find<QTableView>(&window, "CRDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 5);
    grid->selectRow(2);
    const QString shown = find<QLineEdit>(&window, "DBEdit1")->text();
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    click(&window, "btNewBatch");
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Connection Fail / Try later")});
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(find<QLineEdit>(&window, "DBEdit1")->text(), shown);
    EXPECT_FALSE(find<QWidget>(&window, "pb")->isVisible());
}

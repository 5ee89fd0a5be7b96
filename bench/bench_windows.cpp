// The program's windows on a large site: 2,000 patients with five
// procedure lines each and a catalogue of 20,000 procedures, on the
// offscreen platform.
//
// - Start-up: the program started as a process of its own, from its start
//   to its login window on the screen, and its peak memory then (goals
//   0.5 s and 100 MB). Anchor: a process of the same binary that only shows
//   an empty dialog.
// - Search as you type: five characters typed one key at a time into the
//   procedures page's search box, and into the selection panel's list; the
//   slowest key of each run counts (goal 50 ms). Anchor: the same keys
//   typed into a plain QLineEdit whose text selects the first matching
//   item of a QListWidget holding the 20,000 descriptions.
//
// Subject and anchor run in turns, five rounds, and the medians are
// compared. Run: build/bench/bench_windows
#include "BenchMeasures.h"
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "app/windows/TfPass.h"
#include "entry/windows/SelectionPanel.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int Patients = 2000;
constexpr int Procedures = 20000;
constexpr int Rounds = 5;
// What a user types: the beginning of a description into the search box,
// the beginning of a code into the selection panel's list (its items begin
// with their codes).
const QString Typed = QStringLiteral("THYRO");
const QString TypedCode = QStringLiteral("P0010");

// The line a started child prints once its window is on the screen.
constexpr char ShownLine[] = "shown";

void reportShown()
{
    std::printf("%s %.1f\n", ShownLine, peakMegabytes());
    std::fflush(stdout);
}

// The child that starts as the program does (the context, the main window,
// its login window) and ends once the login window is on the screen.
int runProgramUntilLogin()
{
    ScriptedPrompts prompts;
    SystemClock clock;
    std::unique_ptr<TDM> dm = StartedContext(prompts, clock);
    TfRemoteForm main(*dm);
    main.setLoginRunner([&dm, &main] {
        TfPass login(*dm, &main);
        login.show();
        if (QTest::qWaitForWindowExposed(&login))
            reportShown();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    main.FormCreate();
    main.show();
    return QApplication::exec();
}

// The anchor's child: a plain dialog on the screen.
int runEmptyDialog()
{
    QDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    if (QTest::qWaitForWindowExposed(&dialog))
        reportShown();
    return 0;
}

// The program folder of the large site, made once.
struct Site
{
    TestFolder folder;
    ScriptedPrompts prompts;
    SystemClock clock;

    Site()
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"),
                     "[Database]\nUser=SYSDBA\nPassword=masterkey\n[Workstation]\nNumber=3\n");
        folder.installDatabase();
        std::unique_ptr<TDM> dm = StartedContext(prompts, clock);
        // ten departments; descriptions as a catalogue has them, every
        // hundredth one a thyroid test; usage counters on one in four
        dm->ibdb.execute(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 10) DO BEGIN "
                           "INSERT INTO DEPTS VALUES ('D' || :I, 'DEPARTMENT ' || :I, 'D' || :I); "
                           "I = I + 1; END END"));
        dm->ibdb.execute(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, COUNTER) VALUES "
                "('P' || LPAD(:I, 5, '0'), TRIM(IIF(MOD(:I, 100) = 0, 'THYROID PANEL', "
                "DECODE(MOD(:I, 5), 0, 'ALBUMIN SERUM', 1, 'BASIC METABOLIC PANEL', 2, "
                "'COMPLETE BLOOD COUNT', 3, 'GLUCOSE FASTING', 'URINALYSIS'))) || ' ' || :I, "
                "'D' || MOD(:I, 10), IIF(MOD(:I, 4) = 0, MOD(:I, 97) + 1, 0)); "
                "I = I + 1; END END")
                .arg(Procedures));
        dm->ibdb.execute(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN "
                "WHILE (I <= %1) DO BEGIN "
                "INSERT INTO PATFILE (LABID, PAT_IDX, PNAME, PLAST, SEX, AGE, AGEU, RLABID) "
                "VALUES (:I, :I, 'JANE', 'PATIENT' || :I, 'F', 34, 'Y', '00BN' || LPAD(:I, 4, "
                "'0')); J = 1; WHILE (J <= 5) DO BEGIN "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + :J, :I, "
                "'P' || LPAD(:I * 5 + :J, 5, '0')); J = J + 1; END I = I + 1; END END")
                .arg(Patients));
    }
};

Site& site()
{
    static Site s;
    return s;
}

// Starts this binary with the mode; seconds until it showed its window,
// and its peak memory then. Negative seconds when it showed none.
double startChild(const QString& mode, double& peakMb)
{
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode});
    double seconds = -1;
    while (child.waitForReadyRead(30000)) {
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith(ShownLine)) {
            seconds = double(timer.nsecsElapsed()) / 1e9;
            peakMb = line.mid(qsizetype(sizeof ShownLine)).toDouble();
            break;
        }
    }
    child.waitForFinished(30000);
    return seconds;
}

// The medians of the comparisons, for the summary at the end.
struct Compared
{
    double subject = 0;
    double anchor = 0;
    double peakMb = 0;
    QString load;
};
Compared startup;
Compared searchPage;
Compared searchPanel;

// Types the keys one at a time, each answered (its events handled) before
// the next; the slowest key's seconds.
double slowestKey(QWidget* target, const QString& typed = Typed)
{
    double slowest = 0;
    for (const QChar c : typed) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(target, c.toLatin1());
        QCoreApplication::processEvents();
        slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e9);
    }
    return slowest;
}

// A plain list of the catalogue's descriptions with a search box that
// selects the first item starting with its text.
struct PlainSearch
{
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QListWidget* list = new QListWidget(&window);

    explicit PlainSearch(const QStringList& descriptions)
    {
        window.resize(520, 420);
        box->setGeometry(4, 4, 500, 24);
        list->setGeometry(4, 32, 500, 380);
        list->addItems(descriptions);
        QObject::connect(box, &QLineEdit::textEdited, list, [this](const QString& text) {
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchContains);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
        });
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }

    double type()
    {
        box->clear();
        box->setFocus();
        return slowestKey(box);
    }
};
} // namespace

static void BM_StartToLoginWindow(benchmark::State& state)
{
    site();
    std::vector<double> subject;
    std::vector<double> anchor;
    std::vector<double> peaks;
    for (auto _ : state) {
        double peak = 0;
        double anchorPeak = 0;
        const double program = startChild(QStringLiteral("--until-login"), peak);
        const double dialog = startChild(QStringLiteral("--empty-dialog"), anchorPeak);
        if (program < 0 || dialog < 0) {
            state.SkipWithError("a child showed no window");
            return;
        }
        subject.push_back(program);
        anchor.push_back(dialog);
        peaks.push_back(peak);
        state.SetIterationTime(program);
    }
    startup = {median(subject), median(anchor), median(peaks), loadAverage()};
    state.counters["login_s"] = startup.subject;
    state.counters["dialog_s"] = startup.anchor;
    state.counters["peak_mb"] = startup.peakMb;
}
BENCHMARK(BM_StartToLoginWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds)
    ->UseManualTime();

static void BM_SearchAsYouType(benchmark::State& state)
{
    Site& s = site();
    std::unique_ptr<TDM> dm = StartedContext(s.prompts, s.clock);
    TfRemoteForm main(*dm);
    main.FormCreate();
    main.show();
    (void)QTest::qWaitForWindowExposed(&main);
    QCoreApplication::processEvents();
    auto* proceduresButton = main.findChild<QPushButton*>(QStringLiteral("btProcs"));
    QTest::mouseClick(proceduresButton, Qt::LeftButton);
    auto* search = main.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* panel = main.findChild<SelectionPanel*>();
    auto* panelList = panel ? panel->findChild<QListWidget*>(QStringLiteral("chkProcs")) : nullptr;
    if (!search || !panel || !panelList) {
        state.SkipWithError("the search box or the selection panel was not found");
        return;
    }
    QStringList descriptions;
    for (const QVariantList& row :
         dm->ibdb.select(QStringLiteral("SELECT DESCRIPTION FROM PROCEDURES ORDER BY DESCRIPTION"))
             .rows)
        descriptions << row.value(0).toString();
    PlainSearch plain(descriptions);
    std::vector<double> page;
    std::vector<double> list;
    std::vector<double> anchor;
    for (auto _ : state) {
        main.activateWindow();
        search->clear();
        search->setFocus();
        page.push_back(slowestKey(search));
        if (!dm->tbProcs.text(QStringLiteral("DESCRIPTION")).startsWith(Typed)) {
            state.SkipWithError("the search did not find the description typed");
            return;
        }
        if (!panel->open()) {
            state.SkipWithError("the selection panel did not open");
            return;
        }
        // a new search of the list, not the continuation of the last one
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        list.push_back(slowestKey(panelList, TypedCode));
        if (!panelList->currentItem() || !panelList->currentItem()->text().startsWith(TypedCode)) {
            state.SkipWithError("the selection panel did not find the code typed");
            return;
        }
        panel->hide();
        anchor.push_back(plain.type());
        state.SetIterationTime(page.back());
    }
    const QString load = loadAverage();
    searchPage = {median(page), median(anchor), 0, load};
    searchPanel = {median(list), median(anchor), 0, load};
    state.counters["page_key_ms"] = searchPage.subject * 1000;
    state.counters["panel_key_ms"] = searchPanel.subject * 1000;
    state.counters["plain_key_ms"] = searchPage.anchor * 1000;
    state.counters["panel_items"] = panelList->count();
}
BENCHMARK(BM_SearchAsYouType)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--until-login")))
        return runProgramUntilLogin();
    if (arguments.contains(QStringLiteral("--empty-dialog")))
        return runEmptyDialog();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (startup.subject > 0)
        std::printf("start to login window with %d patients and %d procedures, median of %d: "
                    "%.3f s (goal 0.5 s), peak %.0f MB (goal 100 MB); empty dialog: %.3f s; "
                    "load %s\n",
                    Patients, Procedures, Rounds, startup.subject, startup.peakMb, startup.anchor,
                    qPrintable(startup.load));
    if (searchPage.subject > 0)
        std::printf("search as you type of %d keys, slowest key, median of %d: procedures page "
                    "%.1f ms, selection panel %.1f ms (goal 50 ms); plain list: %.1f ms; "
                    "load %s\n",
                    int(Typed.size()), Rounds, searchPage.subject * 1000,
                    searchPanel.subject * 1000, searchPage.anchor * 1000,
                    qPrintable(searchPage.load));
    return 0;
}

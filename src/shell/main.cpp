// Program entry: the application context first, then the windows, in the
// order the program relies on.
#include "app/DatabaseCheck.h"
#include "app/SetupNotices.h"
#include "app/Tdm.h"
#include "app/windows/TfPass.h"
#include "entry/windows/Tfcollect.h"
#include "help/windows/TfHelp.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProcessHardening.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TerminationSignals.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/WidgetPrompts.h"
#include "printing/windows/TfPrint.h"
#include "printing/windows/TftagwellNew.h"
#include "server/windows/LaboratoryControls.h"
#include "server/windows/TfCorrect.h"
#include "server/windows/TfPassKey.h"
#include "server/windows/Tfprices.h"
#include "shell/ClosingGuard.h"
#include "shell/TfRemoteForm.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // before anything is read or written: no core dump, files for the user alone
    if (const QString problem = HardenProcess(); !problem.isEmpty())
        std::fprintf(stderr, "Kestrova: %s\n", problem.toLocal8Bit().constData());
    // every error that reaches the event loop is shown in the error box
    ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // a window larger than a small or scaled screen scrolls inside it
    ScreenFitter screenFit;
    app.installEventFilter(&screenFit);

    // While a web-service call runs, the windows repaint (clocks keep
    // ticking) but take no input: the call runs on this one thread.
    HttpClient::setWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    // One set of prompts for the context and the windows.
    WidgetPrompts prompts;
    UseWindowPrompts windowPrompts(prompts);
    SystemClock clock;
    TDM dm(prompts, clock, app.arguments().mid(1));
    // What the launcher could not prepare is told first, in its own words;
    // the program's children do not inherit it.
    const Notice preparation =
        PreparationFailedNotice(programFolder(), qEnvironmentVariable(PreparationFailedVariable));
    qunsetenv(PreparationFailedVariable);
    if (!preparation.instruction.isEmpty())
        ShowNotice(prompts, preparation);
    // without its database the program could not even check a login
    if (const DatabaseCheck database = CheckProgramDatabase(programFolder()); !database.ok) {
        // a failed preparation already said why there is none
        if (preparation.instruction.isEmpty())
            prompts.ShowNotice(QStringLiteral("No database"), database.error);
        return 1;
    }
    try {
        dm.DataModuleCreate();
    } catch (const KestrovaError& e) {
        // Without its database (it cannot be opened or brought up to date)
        // every window would fail on it: that is said once, and the program
        // ends. A failed preparation already said why there is none.
        if (!dm.ibdb.isOpen()) {
            if (preparation.instruction.isEmpty())
                prompts.ShowError(e.text() +
                                  QStringLiteral("\n\nWithout its database the program cannot "
                                                 "work and ends now."));
            return 1;
        }
        // otherwise the error is shown and the program carries on with what
        // was prepared
        prompts.ShowError(e.text());
    }
    // after the database is open: its embedded engine sets handlers of its own
    TerminationSignals termination;
    {
        // Nothing is being typed yet: a signal while a start notice is open
        // ends the program at once.
        bool ended = false;
        const QMetaObject::Connection early =
            QObject::connect(&termination, &TerminationSignals::received, &app, [&ended] {
                ended = true;
                QCoreApplication::exit(0);
            });
        WarnAboutMissingSettings(prompts, dm.deployment());
        QObject::disconnect(early);
        if (ended)
            return 0;
    }

    TfRemoteForm main(dm);
    prompts.setParent(&main);
    QObject::connect(&termination, &TerminationSignals::received, main.closingGuard(),
                     &ClosingGuard::endOnSignal);
    TfPrint printSettings(dm, &main);
    main.setPrinterSettingsWindow(&printSettings);
    TftagwellNew labelPreview(Spooler(), &main);
    dm.LabelPrinter.setPreview(&labelPreview);
    TfHelp help(dm, &main);
    TfCorrect corrections(dm, &main);
    Tfprices prices(dm, &main);
    TfPassKey passKey(dm, &main);
    main.setServiceWindows({&passKey, &prices, &corrections, &help});
    Tfcollect collect(dm, &main);
    main.setCollectWindow(&collect);
    main.setLoginRunner([&dm, &main] {
        TfPass login(dm, &main);
        login.setProgramVersion(TDM::ProgramVersion());
        login.exec();
    });
    try {
        main.FormCreate();
    } catch (const KestrovaError& e) {
        prompts.ShowError(e.text());
    }
    try {
        printSettings.FormCreate();
    } catch (const KestrovaError& e) {
        prompts.ShowError(e.text());
    }
    try {
        help.FormCreate();
    } catch (const KestrovaError& e) {
        prompts.ShowError(e.text());
    }
    main.show();
    return app.exec();
}

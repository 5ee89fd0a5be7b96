// Program entry: the application context first, then the windows.
#include "app/Tdm.h"
#include "entry/windows/TfRemoteForm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/widgets/WidgetPrompts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    WidgetPrompts prompts;
    SystemClock clock;
    TDM dm(prompts, clock, app.arguments().mid(1));
    try {
        dm.DataModuleCreate();
    } catch (const KestrovaError& e) {
        // the error is shown and the program carries on with what was prepared
        prompts.ShowError(e.text());
    }

    TfRemoteForm main(dm);
    prompts.setParent(&main);
    try {
        main.FormCreate();
    } catch (const KestrovaError& e) {
        prompts.ShowError(e.text());
    }
    main.show();
    return app.exec();
}

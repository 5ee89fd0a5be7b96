/*
 * Checks that each of the program's windows fits two screens, a laptop scaled to 1.75 and a small
 * screen at 1.0. For every screen and window, the test builds a fresh window and sizes it the way
 * the program's fitting functions would, or gives a maximizing window the whole usable area. It
 * then checks that the window stays inside the usable area and that each visible control lies
 * inside the window. placeOnWindow leaves out controls reached by scrolling, and screenNamed finds
 * the screens that main.cpp configures.
 */
#include "platform/widgets/ScreenFit.h"

#include "EntryFixture.h"
#include "app/windows/TfPass.h"
#include "entry/windows/Tfcollect.h"
#include "help/windows/TfHelp.h"
#include "printing/windows/TfPrint.h"
#include "printing/windows/TftagwellNew.h"
#include "server/windows/TfCorrect.h"
#include "server/windows/TfPassKey.h"
#include "server/windows/Tfprices.h"
#include "shell/TfRemoteForm.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// Where a control lies on its window, or nothing when a scroll area holds
// it (it is reached by scrolling).
std::optional<QRect> placeOnWindow(QWidget* control, QWidget* window)
{
    // This walks up from the control's parent to the window. A label in a scroll area's content
    // widget is inside its viewport, so it gives nullopt.
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(up);
            scroll && scroll->viewport()->isAncestorOf(control))
            return std::nullopt;
    // The control's top-left corner in window coordinates, with the control's own size.
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    // nullptr means no screen has that name; the test asserts against it.
    return nullptr;
}
} // namespace

class ScreenFit : public EntryFixture
{};

TEST_F(ScreenFit, EveryWindowFitsTheScaledLaptopAndTheSmallScreen)
{
    const struct
    {
        const char* name;
        double scale; // what the screen's windows are drawn at
        // 1920x1080 at 1.75 gives 1097x617 window pixels; less the 48-pixel panel, that is
        // 1097x569. The small screen at 1.0 gives 1366x720.
        QSize usable; // the screen in window pixels, less a 48-pixel panel
    } screens[] = {
        {"laptop", 1.75, QSize(1097, 617 - 48)},
        {"small", 1.0, QSize(1366, 768 - 48)},
    };
    using Make = std::function<std::unique_ptr<QWidget>()>;
    const struct
    {
        const char* window;
        Make make;
    } windows[] = {
        {"main window",
         [this] {
             auto w = std::make_unique<TfRemoteForm>(*dm);
             w->FormCreate();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"login", [this] { return std::unique_ptr<QWidget>(std::make_unique<TfPass>(*dm)); }},
        {"collection times",
         [this] { return std::unique_ptr<QWidget>(std::make_unique<Tfcollect>(*dm)); }},
        {"help", [this] { return std::unique_ptr<QWidget>(std::make_unique<TfHelp>(*dm)); }},
        {"printers", [this] { return std::unique_ptr<QWidget>(std::make_unique<TfPrint>(*dm)); }},
        {"label preview",
         [] { return std::unique_ptr<QWidget>(std::make_unique<TftagwellNew>()); }},
        {"corrections",
         [this] { return std::unique_ptr<QWidget>(std::make_unique<TfCorrect>(*dm)); }},
        {"pass key", [this] { return std::unique_ptr<QWidget>(std::make_unique<TfPassKey>(*dm)); }},
        {"prices", [this] { return std::unique_ptr<QWidget>(std::make_unique<Tfprices>(*dm)); }},
    };
    for (const auto& s : screens) {
        QScreen* screen = screenNamed(QString::fromLatin1(s.name));
        ASSERT_NE(screen, nullptr) << s.name;
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), s.scale) << s.name;
        // The usable size is asserted before any window is tried, so a wrong screen setup fails
        // once instead of once per window.
        const QRect usable = UsableArea(screen->geometry(), screen->availableGeometry());
        ASSERT_EQ(usable.size(), s.usable) << s.name;
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(s.name) + ": " + w.window);
            // Each screen gets a new window, destroyed at the end of its iteration after it is
            // hidden.
            std::unique_ptr<QWidget> window = w.make();
            window->setScreen(screen);
            // help opens maximized: it takes the area the desktop gives it and
            // places its controls for that size
            const bool maximized =
                window->property("screenFit").toString() == QStringLiteral("resize");
            window->show();
            if (maximized) {
                window->setWindowState(Qt::WindowNoState);
                // The window state is cleared so the geometry applies as given. Controls are then
                // checked at exactly the usable size, and the size checks below are skipped.
                window->setGeometry(usable);
            } else if (screen == QGuiApplication::primaryScreen()) {
                // as the program's fitter does on every first showing
                FitWindowToScreen(window.get());
                EXPECT_TRUE(usable.contains(window->frameGeometry()))
                    << "window at " << window->x() << "," << window->y() << " size "
                    << window->width() << "x" << window->height();
            } else {
                FitWindowToArea(window.get(), usable.size());
            }
            // Pending resize and layout events run before any sizes are read.
            QCoreApplication::processEvents();
            if (!maximized) {
                EXPECT_LE(window->width(), usable.width());
                EXPECT_LE(window->height(), usable.height());
            }
            for (QWidget* control : window->findChildren<QWidget*>()) {
                // Child top-level windows and controls hidden within this window are not part of
                // its layout and are skipped.
                if (control->isWindow() || !control->isVisibleTo(window.get()))
                    continue;
                const std::optional<QRect> place = placeOnWindow(control, window.get());
                if (place) {
                    EXPECT_TRUE(window->rect().contains(*place))
                        << control->objectName().toStdString() << " ("
                        << control->metaObject()->className() << ") at " << place->x() << ","
                        << place->y() << " " << place->width() << "x" << place->height();
                }
            }
            window->hide();
        }
    }
}

#pragma once

#include "NamedChild.h"
#include "platform/widgets/ScreenFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// The folder of the documentation's pictures (scripts/screenshots.sh sets
// KESTROVA_SCREENSHOT_DIR; without it the pictures go to a temporary
// folder), and the taking of one picture with its check: the window's
// size, and the control the picture is about visible and drawn on it.
class ScreenshotFolder
{
public:
    QString path()
    {
        const QString wanted = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
        if (wanted.isEmpty())
            return temporary_.path();
        QDir().mkpath(wanted);
        return wanted;
    }

    // Saves the window's picture as NAME.png; `size` is the window's size
    // (an empty size: whatever it is), `shows` the object name of the
    // control the picture is about (none: the window itself).
    void take(QWidget* window, const char* name, QSize size, const char* shows)
    {
        // On a small or scaled screen (KESTROVA_SCREENSHOT_FIT set) the
        // window is fitted as the program fits it, and the control the
        // picture is about scrolled into view.
        const bool fitted = qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT_FIT");
        if (fitted) {
            FitWindowToScreen(window);
            size = window->size();
            const QWidget* about = shows ? named<QWidget>(window, shows) : window;
            if (auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("screenFitScroll")))
                scroll->ensureWidgetVisible(const_cast<QWidget*>(about), 0, 0);
        }
        QCoreApplication::processEvents();
        const QString file =
            path() + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        ASSERT_TRUE(window->grab().save(file)) << file.toStdString();
        const QImage picture(file);
        const qreal ratio = window->devicePixelRatioF();
        if (size.isEmpty())
            size = window->size();
        EXPECT_EQ(window->size(), size) << name;
        EXPECT_EQ(picture.size(), size * ratio) << name;

        const QWidget* shown = shows ? named<QWidget>(window, shows) : window;
        if (!shows)
            shows = "the window";
        EXPECT_TRUE(shown->isVisible()) << name << ": " << shows << " is hidden";
        const QRect where(shown->mapTo(window, QPoint(0, 0)), shown->size());
        // a control larger than a fitted window shows in part
        EXPECT_TRUE(fitted ? QRect(QPoint(0, 0), size).intersects(where)
                           : QRect(QPoint(0, 0), size).contains(where))
            << name << ": " << shows << " lies outside the window";
        const QRect inPicture(QRect(where.topLeft() * ratio, where.size() * ratio)
                                  .intersected(QRect(QPoint(0, 0), picture.size())));
        EXPECT_TRUE(drawn(picture.copy(inPicture))) << name << ": " << shows << " is blank";
    }

private:
    // Whether a part of a picture holds more than one colour: something is
    // drawn there.
    static bool drawn(const QImage& part)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < part.height() && colours.size() < 2; ++y)
            for (int x = 0; x < part.width() && colours.size() < 2; ++x)
                colours.insert(part.pixel(x, y));
        return colours.size() > 1;
    }

    QTemporaryDir temporary_;
};

#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Windows laid out by hand at fixed sizes, made to fit a small or scaled
// screen: a window larger than the screen's usable area is shrunk to it
// and its controls scroll inside it, so that every control stays
// reachable. A window that fits is left as it is.

// The usable part of a screen area: less a desktop panel of the given
// height (logical pixels) when the platform reports none taken.
QRect UsableArea(const QRect& screenGeometry, const QRect& availableGeometry, int panelHeight = 48);

// Fits the window into the area (its size only; the caller places it).
// A window with a layout, or one whose property "screenFit" is "resize"
// (it places its controls for any size), is resized within the area; any
// other gets its controls into a scrolled canvas of the designed size.
void FitWindowToArea(QWidget* window, const QSize& area);

// Fits the window to the usable area of its screen and moves it inside.
void FitWindowToScreen(QWidget* window);

// Fits every window of the program as it is first shown.
class ScreenFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

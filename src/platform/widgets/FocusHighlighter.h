#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Draws a coloured frame around the control that has the keyboard focus,
// in the windows it watches. It can be switched off and on (floating panels
// switch it off while they are open).
class FocusHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit FocusHighlighter(QWidget* window, QColor colour = QColor(255, 140, 0));
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The control currently framed, or null.
    QWidget* framed() const { return active_ && frame_->isVisible() ? target_.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* widget);
    void place();

    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    QWidget* frame_;
    bool active_ = true;
};

#pragma once

#include <QString>
#include <QTimeEdit>

// A time box that also takes a time typed whole: with all of its text
// selected, what is typed ("08:15:00 AM", "8:15 pm", "14:30") is read as one
// time, instead of section by section over the time shown before. Arrows
// and typing into one section work as in any time box.
class WholeTimeEdit : public QTimeEdit
{
public:
    explicit WholeTimeEdit(QWidget* parent = nullptr);

    // The time a typed text stands for; invalid while it stands for none.
    static QTime readTyped(const QString& typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void takeTyped();

    bool typingWhole_ = false;
    bool settingTyped_ = false; // the time being set is the typed one
    QString typed_;
};

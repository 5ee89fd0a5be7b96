#pragma once

#include "platform/db/Dataset.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The navigator of a dataset: first, prior, next, last, insert, delete and
// search. Moving posts a row being edited; delete asks "Delete record?"
// (OK/Cancel) through windowPrompts() first. Every button announces itself after its action so the
// window can follow up (search only announces: the window opens its panel).
class DatasetNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button
    {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Search
    };

    explicit DatasetNavigator(QWidget* parent = nullptr);
    void setDataset(Dataset* ds);
    Dataset* dataset() const { return ds_; }
    QToolButton* button(Button b) const { return buttons_[b]; }
    // Press a button as the user would (also used by keyboard shortcuts).
    void press(Button b);
    // The question delete asks, so that it can name the row it removes.
    void setDeleteQuestion(std::function<QString()> question)
    {
        deleteQuestion_ = std::move(question);
    }

Q_SIGNALS:
    void clicked(DatasetNavigator::Button button);

private:
    void updateButtons();

    QPointer<Dataset> ds_;
    QToolButton* buttons_[7] = {};
    std::function<QString()> deleteQuestion_;
};

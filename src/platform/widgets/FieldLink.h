#pragma once

#include "platform/db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Keeps one control showing one field of a dataset's current row and writes
// what the user types back into that field. Typing puts the dataset into
// edit mode (or insert mode when it is empty), as a form is expected to.
// Text fields take every keystroke at once; dates and numbers are converted
// when the box is left and before every post, so a half-typed date is never
// refused while it is being typed.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool upperCase = false;
        int maxLength = 0; // 0: the box's own limit
        // Applied to what the user typed before it is stored (for example to
        // replace characters the laboratory cannot take).
        std::function<QString(const QString&)> filter;
    };

    static FieldLink* bind(QLineEdit* box, Dataset* ds, const QString& field, Options options);
    static FieldLink* bind(QLineEdit* box, Dataset* ds, const QString& field)
    {
        return bind(box, ds, field, Options{});
    }
    static FieldLink* bind(QPlainTextEdit* box, Dataset* ds, const QString& field);
    // A drop-down that only allows its items.
    static FieldLink* bind(QComboBox* box, Dataset* ds, const QString& field);
    static FieldLink* bind(QLabel* label, Dataset* ds, const QString& field);

    // Writes pending input of the control into the field now.
    void flush();
    const QString& fieldName() const { return field_; }

private:
    FieldLink(QWidget* control, Dataset* ds, const QString& field);
    void showValue();
    void store(const QString& text);
    void userTyped();
    QString controlText() const;

    QPointer<QWidget> control_;
    QPointer<Dataset> ds_;
    QString field_;
    Options options_;
    bool updating_ = false;
    bool pending_ = false;
};

// Keeps the current row of a grid and the current row of its dataset in
// step, both ways.
class ViewLink : public QObject
{
    Q_OBJECT
public:
    static ViewLink* bind(QAbstractItemView* view, Dataset* ds);

private:
    ViewLink(QAbstractItemView* view, Dataset* ds);
    void selectCurrent();

    QPointer<QAbstractItemView> view_;
    QPointer<Dataset> ds_;
    bool updating_ = false;
};

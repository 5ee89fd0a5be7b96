#pragma once

#include <QDialog>

class TDM;
class QLineEdit;

// The pass-key prompt: a borderless box centred on its parent with one
// entry whose letters turn upper case and show as "o". Enter closes it;
// it is accepted only when the entry equals the account's pass key, which
// an empty pass key never does. The controls carry the object names the tests
// look up (Label1, Edit1, Label2).
class TfPassKey : public QDialog
{
    Q_OBJECT
public:
    explicit TfPassKey(TDM& dm, QWidget* parent = nullptr);

    // Enter in the entry: the result, then the box closes.
    void Edit1KeyPress();
    // The result of the last showing.
    bool keyAccepted() const { return accepted_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TDM& dm_;
    QLineEdit* key_; // Edit1
    bool accepted_ = false;
};

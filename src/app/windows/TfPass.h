#pragma once

#include <QDialog>
#include <functional>

class TDM;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login window: user name and password of the account. It fades in
// when shown; a failed login ends the program.
class TfPass : public QDialog
{
    Q_OBJECT
public:
    // terminate: how the program ends after a failed login (the application
    // leaves its event loops unless told otherwise).
    explicit TfPass(TDM& dm, QWidget* parent = nullptr, std::function<void()> terminate = {});

    // "Enter": records the version that logged in, then closes the window.
    void btCloseClick();
    // One step of the fade-in (the fade timer's handler).
    void Timer1Timer();
    int alphaLevel() const { return alpha_; }
    // Whether the login was checked and good (after the window closed).
    bool loginGood() const { return good_; }

    QLabel *Label1, *Label2, *Label5, *Label6, *Label7, *lbVersion;
    QLineEdit *eUser, *eKey;
    QPushButton* AdvGlowButton1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void FormClose();

    TDM& dm_;
    std::function<void()> terminate_;
    int alpha_ = 0;
    bool checked_ = false;
    bool good_ = false;
};

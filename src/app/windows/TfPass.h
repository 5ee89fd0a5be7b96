#pragma once

#include <QDialog>
#include <functional>

class TDM;
class QLabel;
class QLineEdit;
class QTimer;

// The login window: user name and password of the account. It fades in
// when shown; a failed login ends the program. The controls carry the object
// names the tests look up (eUser, eKey, AdvGlowButton1, Timer1, ...).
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

    // The program's version, recorded when the login is entered.
    void setProgramVersion(const QString& version);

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
    QLabel* version_;        // lbVersion
    QLabel* insuranceCount_; // Label7
    QLineEdit* user_;        // eUser
    QLineEdit* password_;    // eKey
    QTimer* fadeIn_;         // Timer1
};

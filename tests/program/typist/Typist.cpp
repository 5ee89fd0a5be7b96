// Drives the real program as a person would, from inside its event loop:
// every dialog it opens is written to a report file (its kind and texts)
// and answered with its default button; the login window gets the empty
// login of a fresh installation; then a new patient is made and a last and
// a first name are typed, and the report says "typed". The report file is
// KESTROVA_TYPIST_REPORT. With KESTROVA_TYPIST_LEAVE_DIALOGS set, dialogs are
// reported once and left open, as a person who walked away would.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

class Typist : public QObject
{
public:
    Typist(QString report, bool leaveDialogs)
        : report_(std::move(report)), leaveDialogs_(leaveDialogs)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Typist::step);
        timer->start(100);
    }

private:
    void note(const QString& line) const
    {
        QFile f(report_);
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

    static QString dialogText(const QDialog* dialog)
    {
        QStringList texts;
        if (const auto* box = qobject_cast<const QMessageBox*>(dialog))
            texts << box->text();
        else
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
        return QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(": ") +
               texts.join(QStringLiteral(" | "));
    }

    // A control of the window itself, not of a dialog it owns: the
    // corrections window, a child of the main window, has boxes of the same
    // names, and the main window's own may lie deeper (a scrolled canvas).
    template <typename Control> static Control* ownChild(QWidget* window, const char* name)
    {
        for (Control* c : window->findChildren<Control*>(QString::fromLatin1(name)))
            if (c->window() == window)
                return c;
        return nullptr;
    }

    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        for (const QChar c : text) {
            const int key = c.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &release);
        }
    }

    void step()
    {
        QWidget* mainWindow = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (w->objectName() == QLatin1String("TfRemoteForm")) {
                mainWindow = w;
            } else if (w->objectName() == QLatin1String("TfPass")) {
                note(QStringLiteral("login window"));
                if (auto* enter = w->findChild<QPushButton*>(QStringLiteral("AdvGlowButton1")))
                    enter->click();
                return;
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                if (leaveDialogs_) {
                    if (!seen_.contains(dialog))
                        note(dialogText(dialog));
                    seen_.insert(dialog);
                    return;
                }
                note(dialogText(dialog));
                dialog->done(QDialog::Accepted);
                return;
            }
        }
        if (typed_ || !mainWindow || QApplication::activeModalWidget())
            return;
        auto* newPatient = ownChild<QPushButton>(mainWindow, "btNewPat");
        auto* last = ownChild<QLineEdit>(mainWindow, "eLast");
        auto* first = ownChild<QLineEdit>(mainWindow, "eName");
        if (!newPatient || !last || !first)
            return;
        newPatient->click();
        type(last, QStringLiteral("doe"));
        type(first, QStringLiteral("jane"));
        typed_ = true;
        note(QStringLiteral("typed"));
    }

    QString report_;
    bool leaveDialogs_;
    QSet<const QDialog*> seen_;
    bool typed_ = false;
};

} // namespace

class TypistPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "typist.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        return new Typist(qEnvironmentVariable("KESTROVA_TYPIST_REPORT"),
                          qEnvironmentVariableIsSet("KESTROVA_TYPIST_LEAVE_DIALOGS"));
    }
};

#include "Typist.moc"

#include "platform/widgets/ErrorBox.h"

#include <QMessageBox>

void showErrorBox(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("errorBox"));
    box.exec();
}

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const KestrovaError& e) {
        showErrorBox(e.text());
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

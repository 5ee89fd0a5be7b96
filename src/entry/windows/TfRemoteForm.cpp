#include "entry/windows/TfRemoteForm.h"

#include "app/Tdm.h"

#include <QGuiApplication>
#include <QScreen>

TfRemoteForm::TfRemoteForm(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TfRemoteForm"));
    setWindowTitle(QStringLiteral("VeltranSystems Kestrova"));
    setWindowFlag(Qt::FramelessWindowHint);
}

void TfRemoteForm::FormCreate()
{
    resize(968, 680);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

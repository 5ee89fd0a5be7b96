#include "entry/windows/ImportPage.h"

#include "entry/windows/EntryControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>

ImportPage::ImportPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("p3"));
    makeTitle(this, "Label4", QStringLiteral(" External Orders"), QRect(0, 0, 790, 26));

    auto* dir = new QGroupBox(QStringLiteral("Import Directory"), this);
    dir->setObjectName(QStringLiteral("grpImportDir"));
    dir->setGeometry(6, 34, 778, 60);
    lbImportDir = makeLabel(dir, "lbImportDir", QString(), QRect(10, 24, 758, 24));

    auto* log = new QGroupBox(QStringLiteral("Import Validation"), this);
    log->setObjectName(QStringLiteral("grpImportLog"));
    log->setGeometry(6, 100, 778, 400);
    mImportLog = new QPlainTextEdit(log);
    mImportLog->setObjectName(QStringLiteral("mImportLog"));
    mImportLog->setReadOnly(true);
    mImportLog->setGeometry(10, 22, 758, 368);

    btImportOrders = makePendingButton(
        this, "btImportOrders", QStringLiteral("Import External Orders"), QRect(6, 510, 200, 40));
    btChangeDir = makePendingButton(this, "btChangeDir", QStringLiteral("Change Import Dir"),
                                    QRect(214, 510, 160, 40));
    cbAutoPrint = new QCheckBox(QStringLiteral("Auto Print Labels"), this);
    cbAutoPrint->setObjectName(QStringLiteral("cbAutoPrint"));
    cbAutoPrint->setGeometry(390, 518, 200, 24);
    cbAutoPrint->setEnabled(false);
}

/*
 * Builds the import page: a title, a group with the import folder in a label, a read-only log box,
 * two buttons made by makePendingButton and an auto-print check box. The page only displays its
 * settings. showSettings is the one way to change what it shows, and nothing here writes the
 * settings back.
 */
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
    importFolder_ = makeLabel(dir, "lbImportDir", QString(), QRect(10, 24, 758, 24));

    auto* log = new QGroupBox(QStringLiteral("Import Validation"), this);
    log->setObjectName(QStringLiteral("grpImportLog"));
    log->setGeometry(6, 100, 778, 400);
    auto* importLog = new QPlainTextEdit(log);
    importLog->setObjectName(QStringLiteral("mImportLog"));
    importLog->setReadOnly(true);
    importLog->setGeometry(10, 22, 758, 368);

    makePendingButton(this, "btImportOrders", QStringLiteral("Import External Orders"),
                      QRect(6, 510, 200, 40));
    makePendingButton(this, "btChangeDir", QStringLiteral("Change Import Dir"),
                      QRect(214, 510, 160, 40));
    autoPrint_ = makeCheckBox(this, "cbAutoPrint", QStringLiteral("Auto Print Labels"),
                              QRect(390, 518, 200, 24));
    // The check box is disabled, so it shows the stored setting but a click cannot change it.
    // showSettings still sets its state.
    autoPrint_->setEnabled(false);
}

void ImportPage::showSettings(const QString& importFolder, bool autoPrint)
{
    importFolder_->setText(importFolder);
    autoPrint_->setChecked(autoPrint);
}

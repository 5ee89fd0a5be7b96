/*
 * Lays out the import page's controls at fixed places and drives one folder run at a time. The
 * button creates a FolderRun that writes to the log view and the progress bar, and Begin starts
 * it. step then asks the run for one file per turn of the event loop until Next reports no more.
 * Finish and endRun close the run and enable the buttons again. A non-null run_ marks a run in
 * progress.
 */
#include "import/windows/ImportPage.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "import/FolderRun.h"
#include "import/ImportFolderSetting.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FormControls.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>

ImportPage::ImportPage(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("p3"));
    makeTitle(this, "Label4", QStringLiteral(" External Orders"), QRect(0, 0, 790, 26));

    makeLabel(this, "Label21", QStringLiteral("Import Directory"), QRect(6, 34, 300, 22));
    importFolder_ = makeLabel(this, "BrowseDir", QString(), QRect(6, 58, 778, 24));
    importFolder_->setFrameShape(QFrame::StyledPanel);

    makeLabel(this, "Label22", QStringLiteral("Import Validation"), QRect(6, 92, 300, 22));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("ValMemo"));
    log_->setReadOnly(true);
    log_->setGeometry(6, 116, 778, 354);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbImport"));
    progress_->setGeometry(6, 478, 778, 22);
    progress_->setRange(0, 1);
    progress_->setValue(0);

    // Wraps a member handler so that an error it throws is shown by reportErrors on this page
    // instead of leaving the signal.
    const auto on = [this](void (ImportPage::*handler)()) {
        return [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, this); };
    };
    readFiles_ = makeButton(this, "btReadFiles", QStringLiteral("Import External Orders"),
                            QRect(6, 510, 200, 40), on(&ImportPage::btReadFilesClick));
    changeFolder_ = makeButton(this, "AdvGlowButton4", QStringLiteral("Change Import Dir"),
                               QRect(214, 510, 160, 40), on(&ImportPage::AdvGlowButton4Click));
    autoPrint_ = makeCheckBox(this, "cbPrintLabels", QStringLiteral("Auto Print Labels"),
                              QRect(390, 518, 200, 24));
    connect(autoPrint_, &QCheckBox::clicked, this, on(&ImportPage::cbPrintLabelsClick));
}

ImportPage::~ImportPage() = default;

void ImportPage::showSettings(const QString& importFolder, bool autoPrint)
{
    importFolder_->setText(importFolder);
    autoPrint_->setChecked(autoPrint);
}

void ImportPage::btReadFilesClick()
{
    // A click while a run is in progress is ignored.
    if (run_)
        return;
    log_->clear();
    progress_->setRange(0, 1);
    progress_->setValue(0);
    run_ = std::make_unique<FolderRun>(
        dm_, [this](const QString& line) { log_->appendPlainText(line); },
        [this](int done, int total) {
            // A total of 0 still gives the bar a range of 1, so the bar never gets the empty range
            // that shows a busy indicator.
            progress_->setRange(0, qMax(total, 1));
            progress_->setValue(done);
        });
    bool started = false;
    // When Begin returns false or throws, the guard ends the run at once: run_ is cleared and
    // runFinished is emitted. Once the run has started, ending it is left to step.
    const auto stopped = qScopeGuard([this, &started] {
        if (!started)
            endRun();
    });
    started = run_->Begin(ImportFolderMask(dm_), autoPrint_->isChecked());
    if (!started)
        return;
    // Both buttons stay disabled until endRun, so neither the folder nor a second run can start
    // midway.
    readFiles_->setEnabled(false);
    changeFolder_->setEnabled(false);
    // The first file is handled from the event loop, after this click handler has returned.
    QTimer::singleShot(0, this, &ImportPage::step);
}

// One file of the run, then back to the window's events.
void ImportPage::step()
{
    if (!run_)
        return;
    bool more = false;
    // Only when this call completes and Next has reported more files is another step scheduled.
    // Otherwise the run ends.
    const bool ok = reportErrors(
        [this, &more] {
            more = run_->Next();
            if (!more) {
                // the list is read again: what was typed meanwhile is stored
                // first; what cannot be stored yet is shown and stays typed
                reportErrors([this] { SavePatient(dm_); }, this);
                run_->Finish();
            }
        },
        this);
    if (ok && more)
        QTimer::singleShot(0, this, &ImportPage::step);
    else
        endRun();
}

void ImportPage::endRun()
{
    // The run is destroyed before the buttons are enabled and runFinished is emitted, so listeners
    // see running() false.
    run_.reset();
    readFiles_->setEnabled(true);
    changeFolder_->setEnabled(true);
    Q_EMIT runFinished();
}

void ImportPage::AdvGlowButton4Click()
{
    // The label changes only when a folder came back.
    if (const std::optional<QString> folder = ChangeImportPath(dm_))
        importFolder_->setText(*folder);
}

void ImportPage::cbPrintLabelsClick()
{
    SetAutoPrint(dm_, autoPrint_->isChecked());
}

#pragma once

#include <QWidget>
#include <memory>

class FolderRun;
class TDM;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Page 2 of the main window ("p3"): the import folder, the import log and
// the import controls. "Import External Orders" starts a folder run of the
// import subsystem and lets it handle one file at a time between the
// window's events, so the window stays responsive: the progress bar moves
// over the files of the run and each line of the import log appears as it
// is written. The controls carry the object names the tests look up
// (BrowseDir, ValMemo, btReadFiles, ...).
class ImportPage : public QWidget
{
    Q_OBJECT
public:
    ImportPage(TDM& dm, QWidget* parent);
    ~ImportPage() override;

    // The import folder and whether imported patients' labels print at once.
    void showSettings(const QString& importFolder, bool autoPrint);

    // Handlers
    void btReadFilesClick();
    void AdvGlowButton4Click(); // "Change Import Dir"
    void cbPrintLabelsClick();

    bool running() const { return run_ != nullptr; }

Q_SIGNALS:
    // A run ended (also when it could not start).
    void runFinished();

private:
    void step();
    void endRun();

    TDM& dm_;
    std::unique_ptr<FolderRun> run_;
    QLabel* importFolder_;      // BrowseDir
    QCheckBox* autoPrint_;      // cbPrintLabels
    QPlainTextEdit* log_;       // ValMemo
    QProgressBar* progress_;    // pbImport
    QPushButton* readFiles_;    // btReadFiles
    QPushButton* changeFolder_; // AdvGlowButton4
};

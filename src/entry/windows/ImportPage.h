#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// Page 2 of the main window ("p3"): the import folder, the import log and
// the import controls. The import operations are wired by the import
// subsystem; until then its buttons are disabled. The controls keep the
// object names of the original form (lbImportDir, mImportLog, ...).
class ImportPage : public QWidget
{
    Q_OBJECT
public:
    explicit ImportPage(QWidget* parent);

    // The import folder and whether imported patients' labels print at once.
    void showSettings(const QString& importFolder, bool autoPrint);

private:
    QLabel* importFolder_; // lbImportDir
    QCheckBox* autoPrint_; // cbAutoPrint
};

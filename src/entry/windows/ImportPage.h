#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Page 2 of the main window: the import folder, the import log and the
// import controls. The import operations are wired by the import subsystem;
// until then its buttons are disabled.
class ImportPage : public QWidget
{
    Q_OBJECT
public:
    explicit ImportPage(QWidget* parent);

    QLabel* lbImportDir;
    QPlainTextEdit* mImportLog;
    QPushButton *btImportOrders, *btChangeDir;
    QCheckBox* cbAutoPrint;
};

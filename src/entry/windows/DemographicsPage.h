#pragma once

#include <QWidget>

class TDM;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;

// Page 0 of the main window: the current patient's demographics, hospital
// and insurance data, parameters, notes and procedure lines. The boxes
// follow the patient list; the buttons are wired by the main window.
class DemographicsPage : public QWidget
{
    Q_OBJECT
public:
    DemographicsPage(TDM& dm, QWidget* parent);

    // Fills the insurance drop-down from the comma-separated codes.
    void setInsuranceItems(const QString& insuranceNames);
    // Shows the parameter values of the context in the grid.
    void showParams();

    QLabel* Label1;
    QLineEdit *eLast, *eName, *eBDate, *eAge, *eSex, *eAU, *eDR, *eLoc, *eRoom, *eALID, *eSS;
    QLineEdit *DBEdit2, *DBEdit3;
    QComboBox* InsCombo;
    QPlainTextEdit* eNote;
    QLabel *lbRLABID, *lbState;
    QTableWidget* Params;
    QTableView* grProcs;
    QPushButton *btSelect, *btPrintAll, *btPrintOne, *btDeleteOne, *btNewPat, *btSavePat,
        *btEditParam, *AdvGlowButton6, *btCollect;

Q_SIGNALS:
    // Enter in an entry box other than the last name and the notes.
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPatientGroup();
    void buildHospitalGroup();
    void buildParams();
    void buildProcedures();
    void buildNotes();
    void ParamsCellValidate(int row, int column);
    void eBDateAfterExit();
    void eLastKeyUp();

    TDM& dm_;
    bool showingParams_ = false;
};

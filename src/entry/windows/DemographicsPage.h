#pragma once

#include "entry/windows/EntryControls.h"

#include <QWidget>

class TDM;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTableWidget;

// Page 0 of the main window ("p1"): the current patient's demographics,
// hospital and insurance data, parameters, notes and procedure lines. The
// boxes follow the patient list; the buttons' commands go to the main
// window. The controls carry the object names the tests look up (eLast,
// btSelect, ...).
class DemographicsPage : public QWidget
{
    Q_OBJECT
public:
    DemographicsPage(TDM& dm, QWidget* parent);

    // Fills the insurance drop-down from the comma-separated codes.
    void setInsuranceItems(const QString& insuranceNames);
    // Shows the parameter values of the context in the grid.
    void showParams();
    // Puts the cursor into the last name, where a new patient starts.
    void focusLastName();
    // Moves the cursor to the box after the one that has it.
    void focusNextBox();
    // The line under the demographics that says what a key added.
    void showAdded(const QString& text);

Q_SIGNALS:
    // Enter in an entry box other than the last name and the notes.
    void enterPressed();
    void commandClicked(EntryCommand command);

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

    QLineEdit* lastName_;      // eLast
    QLineEdit* firstName_;     // eName
    QLineEdit* birthDate_;     // eBDate
    QLineEdit* age_;           // eAge
    QLineEdit* ageUnit_;       // eAU
    QLineEdit* sex_;           // eSex
    QLineEdit* physician_;     // eDR
    QLineEdit* location_;      // eLoc
    QLineEdit* room_;          // eRoom
    QLineEdit* externalLabId_; // eALID
    QLineEdit* phone_;         // eSS
    QLineEdit* memberId_;      // DBEdit2
    QLineEdit* payerId_;       // DBEdit3
    QComboBox* insurance_;     // InsCombo
    QLabel* state_;            // lbState
    QTableWidget* parameters_; // Params
    QLabel* added_;            // lbAdded: what the last key added
};

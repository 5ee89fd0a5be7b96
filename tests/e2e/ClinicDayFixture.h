#pragma once

#include "NamedChild.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "RecordingBrowser.h"
#include "SyncFixture.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/ErrorBox.h"
#include "printing/windows/TfPrint.h"
#include "shell/TfRemoteForm.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// The program's windows, made and joined as the program makes them (main
// window, printer settings, label preview, help, corrections, prices, pass
// key, collection times, login), on a started context whose server list
// names a laboratory simulator of its own; labels and reports go to the
// rig's CUPS queues, whose jobs the capture hands back. The helpers drive
// the windows as a person does: clicks, typing, answers in modal windows.
class ClinicDay : public PrintRigTest<SyncTest>
{
protected:
    // A patient as typed on the demographics page.
    struct TypedPatient
    {
        QString last;
        QString first;
        QString birthDate; // the digits typed into the mask, mmddyyyy
        QString sex;
        QString physician;
    };

    void SetUpOnRig() override;
    void TearDown() override;

    // The main window is shown: the login window comes up over it and is
    // answered with the user name and password; the start-up check then
    // runs when its timer fires.
    void showAndLogIn(const QString& user, const QString& password);
    void waitForStartupCheck();
    // "Barcode Printer": the label printer LABELS with the graphic driver
    // (labels drawn, so that their barcodes can be decoded); the report
    // printer Office_Laser.
    void choosePrinters();
    // "New Patient" and the typing; returns the patient's RLABID.
    QString typePatient(const TypedPatient& patient);
    // "Select", the codes ticked, "Add Selected Procedures".
    void addInSelectionPanel(const QStringList& codes);
    // The procedures page: each code searched by code and taken with Enter.
    void addOnProceduresPage(const QStringList& codes);
    // Two order files of other systems in the folder, changed a minute ago
    // (the import leaves files alone that are still being written):
    // orm_5001.hl7, an HL7 order of a complete blood count (1191,
    // hematology) and a lipid panel (1026, chemistry) for NAKAMURA, EMI;
    // walkin.txt, a comma-separated order of a hemoglobin (1203) for DIAZ,
    // ROSA.
    void dropOrderFiles(const QString& folderPath);
    // The import page: the folder chosen behind the password of the day,
    // "Auto Print Labels" ticked, "Import External Orders" run to its end.
    // Returns the import log shown.
    QString importFolder(const QString& folderPath);
    // The collection-time window of the current patient: the items whose
    // code is listed ticked and stamped with `when`, then "Close".
    void setCollectionTimes(const QStringList& codes, const QDateTime& when);
    // Makes the patient with that RLABID the current one, through the
    // search panel.
    void choosePatient(const QString& rlabid);

    // The decoded Code 39 barcodes of `count` label jobs, sorted.
    QStringList labelBarcodes(int count);
    // The next job of the report printer.
    QByteArray reportJob();
    // The barcodes of a PDF, each told once, sorted.
    static QStringList barcodesOf(const QByteArray& pdf);
    // The fields of the PDF417 symbols of a barcode order sheet, by
    // patient id (the first field).
    static QMap<QString, QStringList> sheetSymbols(const QByteArray& pdf);

    // A control of the main window itself: the dialogs it owns (printer
    // settings, corrections, ...) reuse some names ("btSavePat", "Edit1").
    template <typename T> T* find(const char* name)
    {
        QList<T*> own;
        for (T* found : main->findChildren<T*>(QString::fromLatin1(name)))
            if (static_cast<QWidget*>(found)->window() == main.get())
                own << found;
        if (own.size() != 1)
            throw std::runtime_error(std::string("the main window has ") +
                                     std::to_string(own.size()) + " controls named " + name);
        return own.first();
    }
    void click(QWidget* in, const char* name);
    // A click on a button of the main window, which is made the active
    // window first (a modal window that closed leaves none on a display
    // without a window manager, and typing needs the focus changes of an
    // active window: leaving the birth date computes the age).
    void click(const char* name);
    void activateMain();
    // Runs `answer` on the next modal window as soon as one is shown.
    void whenModal(std::function<void(QWidget*)> answer);
    QStringList errorsShown() const;
    // A local count, e.g. "PATFILE".
    int localRows(const QString& table) { return localCount(table); }
    // A value of the laboratory's database.
    QVariant labValue(const QString& sql);

    QDate today() const { return clock.now().date(); }

    RecordingBrowser browser;
    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<PrintCapture> capture;
    std::unique_ptr<TfRemoteForm> main;
    Tfcollect* collect = nullptr;
    TfPrint* printSettings = nullptr;
    bool loginGood = false;
    bool loginEnded = false; // the failed login ended the program
};

#pragma once

#include <QList>
#include <QString>
#include <chrono>

struct SendParts;
class UserPrompts;

// " Send Final List": the order list to the laboratory in one exchange;
// only a list the laboratory confirms is cleared, and then its papers
// print (the bag labels, then the final order list). A list that was not
// confirmed stays as it is and the barcode order sheet prints instead.

// How the send shows itself: the program's communication panel and the
// main window's final-list mode; the command-line tool prints.
class SendProgress
{
public:
    virtual ~SendProgress() = default;
    virtual void showPanel(const QString& status) = 0;
    virtual void hidePanel() = 0;
    // True while the papers of a confirmed list print.
    virtual void setFinalList(bool on) = 0;
    // The laboratory confirmed the list: its order id and confirmation
    // text, for a final order list produced while its papers print.
    virtual void listConfirmed(const QString& orderId, const QString& confirmationText)
    {
        (void)orderId;
        (void)confirmationText;
    }
};

// The two questions before a send ("Send Patients Order List to VOSK",
// then "CONFIRM"); true when both were answered Yes.
bool ConfirmSendFinalList(UserPrompts& prompts);

struct SendRequest
{
    int bags = 1;           // bag labels to print once the list is confirmed
    QString versionCaption; // the main window's version label: the papers' title
    // How long the send waits while another workstation sends the list.
    std::chrono::milliseconds lockWait{30000};
};

enum class SendResult
{
    NothingToSend, // no patient can be sent ("Cancel List Send")
    OtherSending,  // another workstation went on sending the shared list: nothing done
    NotSent,       // no server, or "/ORDER" failed
    NotConfirmed,  // sent, but the laboratory reported no new confirmation id above 100
    IdTaken,       // not sent: the laboratory holds a confirmed order of another list under the id
    Confirmed,     // confirmed, cleared, papers printed
};

// A paper of a confirmed list that did not print.
struct PaperFailure
{
    QString paper;   // "the bag labels were not printed", ...
    QString error;   // why
    QString reprint; // how to print it again
};

struct SendOutcome
{
    SendResult result = SendResult::NothingToSend;
    QString error;   // why the list was not confirmed, for messages and logs
    QString orderId; // the order id of the list (empty when nothing was exported)
    qint64 confirmationId = 0;
    QString confirmationText; // "Confirmation ID : " and the id; empty when not confirmed
    int patientsSent = 0;
    int patientsKept = 0; // patients left on the list after a confirmed send
    // Papers of a confirmed list that did not print (each also shown as
    // "Paper not printed"); the send is confirmed all the same.
    QList<PaperFailure> paperFailures;

    // Confirmed and cleared; a paper that did not print does not count.
    bool ok() const { return result == SendResult::Confirmed; }
};

// The send after the questions: the patient being typed is saved, the panel
// shows "Sending Patients Orders..." while the list is exported, sent and
// confirmed. Workstations that share the list on a database server send it
// one at a time: the send holds the database's send lock from before the
// list is read until it is cleared; while another workstation holds it the
// send waits (the panel says so) for at most request.lockWait, then tells
// the user and changes and prints nothing (OtherSending). Then, confirmed:
// ORDERID is stored, the lines are copied to Last.xml (written in one step
// and read back) and kept as Last-<ORDERID>.xml and in the database (where
// every workstation finds it), the sent patients are cleared, the bag
// labels and the final order list print. Not confirmed: the barcode order
// sheet prints from the list, which stays.
//
// On every way out, errors included, the panel is hidden and final-list
// mode is off.
// Local errors (database, files, printers) end the send as KestrovaError;
// a Last.xml that cannot be saved leaves the list in place, and its error
// names the confirmation id. A paper that does not print once the list was
// confirmed and cleared is no such error: it is in paperFailures.
SendOutcome SendFinalList(const SendParts& parts, const SendRequest& request,
                          SendProgress& progress);

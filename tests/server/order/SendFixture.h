#pragma once

#include "ClinicCatalogue.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "TransportFixture.h"
#include "server/order/FinalListSend.h"

#include <QStringList>

// A started context with a simulator of its own, a small catalogue, the
// account ACME CLINIC 1234 and the CUPS rig: the bag labels and the
// reports both go to the queue LABELS, so that the jobs arrive there in the
// order they were printed.
class SendFixture : public PrintRigTest<TransportTest>
{
protected:
    void SetUpOnRig() override;

    struct Patient
    {
        int labId = 0;
        QString last = QStringLiteral("DOE");
        QString first = QStringLiteral("JANE");
        QStringList codes{QStringLiteral("CBC")};
        QString message; // the import message (MESSAGES)
        QString times;   // collection times (XLIST)
    };
    void addPatient(const Patient& p);
    // Patients 1..count named PATIENTn with the codes.
    void addPatients(int count, const QStringList& codes = {QStringLiteral("CBC")});

    // Counts on the local database.
    int localCount(const QString& table);
    // Rows of the laboratory's database.
    MemTable labRows(const QString& sql);

    // Runs the send with the bags given; records what the panel and the
    // final-list mode did.
    SendOutcome send(int bags = 1);

    // The send as the windows see it.
    class RecordingProgress final : public SendProgress
    {
    public:
        void showPanel(const QString& status) override
        {
            events << QStringLiteral("show ") + status;
        }
        void hidePanel() override { events << QStringLiteral("hide"); }
        void setFinalList(bool on) override
        {
            if (on != finalList)
                events << (on ? QStringLiteral("final on") : QStringLiteral("final off"));
            finalList = on;
        }
        QStringList events;
        bool finalList = false;
    };
    RecordingProgress progress;

    QStringList noticeTexts() const;
    // The "/ORDER" requests that carried the credentials, in order.
    QList<QJsonObject> orderPosts();
};

// A person at one workstation's desk, for the campaign of several
// workstations on one database (workstations_campaign.py): on the program
// folder of KESTROVA_HOME it starts a context as the program does and,
// until its time is up, makes new patients, types their names a character at
// a time, saves them and adds procedures, with pauses of random length in
// between. The event loop runs through all of it, so the patient list reads
// itself again whenever another workstation changes it, as the window's
// list does.
//
//   kestrova_desk_typist --prefix NAME --seconds N --seed N --report FILE
//
// The report has one line per patient, "PATIENT <last name> <lines>", the
// procedure lines stored for it, written once it is done with; "GONE <last
// name>" when its patient was no longer the current one (another
// workstation sent or removed it); "ERROR <text>" for what failed; and every
// message the program showed as "SHOWN <kind> <text>".
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ScriptedPrompts.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>

namespace {

const QStringList kCodes{QStringLiteral("CBC"), QStringLiteral("GLU"), QStringLiteral("TSH")};

class Desk
{
public:
    Desk(TDM& dm, ScriptedPrompts& prompts, QFile& report, quint32 seed)
        : dm_(dm), prompts_(prompts), report_(report), random_(seed)
    {}

    // Lets the event loop run for a while, as the time between keystrokes.
    void pause(int minMs, int maxMs)
    {
        QDeadlineTimer until(minMs + int(random_.bounded(quint32(maxMs - minMs + 1))));
        while (!until.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    void note(const QString& line)
    {
        report_.write(line.toUtf8() + '\n');
        report_.flush();
    }

    void noteShown()
    {
        for (const ScriptedPrompts::Shown& s : prompts_.shown())
            note(QStringLiteral("SHOWN %1 %2 %3")
                     .arg(s.kind, s.first, s.second)
                     .replace(QLatin1Char('\n'), QLatin1Char(' ')));
        prompts_.clear();
    }

    // Types the text into a field of the current patient, a character at a time.
    void type(const QString& field, const QString& text)
    {
        for (int i = 1; i <= text.size(); ++i) {
            dm_.tbPats.setValue(field, text.left(i));
            pause(5, 40);
        }
    }

    bool stillCurrent(const QVariant& labId) const
    {
        return dm_.tbPats.isOpen() && dm_.tbPats.currentRow() >= 0 &&
               dm_.tbPats.value(QStringLiteral("LABID")) == labId;
    }

    void onePatient(const QString& lastName)
    {
        NewPatient(dm_);
        const QVariant labId = dm_.tbPats.value(QStringLiteral("LABID"));
        type(QStringLiteral("PLAST"), lastName);
        type(QStringLiteral("PNAME"), QStringLiteral("ANN"));
        dm_.tbPats.setValue(QStringLiteral("SEX"), QStringLiteral("F"));
        dm_.tbPats.setValue(QStringLiteral("AGE"), 40);
        dm_.tbPats.setValue(QStringLiteral("AGEU"), QStringLiteral("Y"));
        pause(20, 300);
        if (!stillCurrent(labId)) {
            note(QStringLiteral("GONE %1").arg(lastName));
            return;
        }
        SavePatient(dm_);
        int lines = 0;
        QStringList codes = kCodes;
        const int wanted = 1 + int(random_.bounded(quint32(codes.size())));
        for (int i = 0; i < wanted; ++i) {
            const QString code = codes.takeAt(int(random_.bounded(quint32(codes.size()))));
            pause(20, 400);
            // a careful person adds nothing to a patient that went away
            if (!stillCurrent(labId)) {
                note(QStringLiteral("GONE %1").arg(lastName));
                break;
            }
            if (AddProcedure(dm_, code) == AddOutcome::Added)
                ++lines;
        }
        note(QStringLiteral("PATIENT %1 %2").arg(lastName).arg(lines));
    }

    void run(const QString& prefix, int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        for (int n = 1; clock.elapsed() < qint64(seconds) * 1000; ++n) {
            try {
                onePatient(QStringLiteral("%1N%2").arg(prefix).arg(n));
            } catch (const KestrovaError& e) {
                note(QStringLiteral("ERROR %1")
                         .arg(e.text())
                         .replace(QLatin1Char('\n'), QLatin1Char(' ')));
                // what was left half typed is dropped, as a person starts afresh
                if (dm_.tbPats.isEditing())
                    dm_.tbPats.cancel();
            }
            noteShown();
            pause(100, 1500);
        }
    }

private:
    TDM& dm_;
    ScriptedPrompts& prompts_;
    QFile& report_;
    QRandomGenerator random_;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("prefix"), QStringLiteral("last names start so"), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("how long to type"),
                      QStringLiteral("N"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("report"), QStringLiteral("report file"), QStringLiteral("FILE")});
    parser.process(app);
    QFile report(parser.value(QStringLiteral("report")));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "cannot write the report\n");
        return 2;
    }
    ScriptedPrompts prompts;
    SystemClock clock;
    try {
        std::unique_ptr<TDM> dm = StartedContext(prompts, clock);
        if (!dm->patients.ListensForChanges())
            report.write("ERROR not listening: " + dm->patients.ListeningError().toUtf8() + '\n');
        Desk desk(*dm, prompts, report, parser.value(QStringLiteral("seed")).toUInt());
        desk.run(parser.value(QStringLiteral("prefix")),
                 parser.value(QStringLiteral("seconds")).toInt());
        desk.noteShown();
    } catch (const KestrovaError& e) {
        report.write("ERROR " + e.text().toUtf8() + '\n');
        return 1;
    }
    return 0;
}

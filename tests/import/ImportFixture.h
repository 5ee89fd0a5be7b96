#pragma once

#include "ContextTest.h"
#include "import/FolderRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <utime.h>

// A started context on a database with a small catalogue, the account
// 4711, and the import folder "in/" of the program folder as IMPORT.DIR.
class ImportFixture : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        const char* const statements[] = {
            "INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C')",
            "INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
            "VALUES ('CBC', 'BLOOD COUNT', 'HE', 'A')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
            "VALUES ('GLU', 'GLUCOSE', 'CH', 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
            "VALUES ('HB', 'HEMOGLOBIN', 'HE', 'A')",
        };
        for (const char* s : statements)
            execute(QString::fromLatin1(s));
        setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("4711"));
        setConfig(QStringLiteral("IMPORT.DIR"), inbox());
        QDir().mkpath(inbox());
        startContext();
    }

    QString inbox() const { return folder.file(QStringLiteral("in/")); }
    QString archive() const { return folder.file(QStringLiteral("import/orders/")); }

    // An order file in the import folder, last changed a minute ago (older
    // files only are taken).
    void drop(const QString& name, const QByteArray& bytes, qint64 secondsAgo = 60)
    {
        QFile f(inbox() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        age(name, secondsAgo);
    }
    void age(const QString& name, qint64 secondsAgo) { changedAgo(inbox() + name, secondsAgo); }
    static void changedAgo(const QString& path, qint64 secondsAgo)
    {
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - secondsAgo);
        const utimbuf times{when, when};
        ::utime(QFile::encodeName(path).constData(), &times);
    }

    // One folder run over the import folder; the log of the run.
    QString run(bool autoPrint = false, const ImportSession::LogListener& listener = {})
    {
        const FolderRunOutcome outcome =
            ImportFolder(*dm, inbox() + QStringLiteral("*.*"), autoPrint, listener);
        ran = outcome.ran;
        return outcome.log;
    }

    int count(const QString& sql, const QVariantList& values = {})
    {
        return dm->ibdb.select(sql, values).rows.value(0).value(0).toInt();
    }
    int patientsNamed(const QString& last)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM PATFILE WHERE PLAST = ?"), {last});
    }
    QStringList inboxNames() const
    {
        return QDir(inbox()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList archiveNames() const
    {
        return QDir(archive()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    bool ran = false;
};

// An HL7 order message: one OBR segment per code, segment lines ended by a
// carriage return (as HL7 is sent) unless told otherwise.
struct Hl7Order
{
    QString name = QStringLiteral("DOE^JOHN^M"); // PID-5
    QString birthDate = QStringLiteral("19800620");
    QString sex = QStringLiteral("M");
    QString externalId = QStringLiteral("556"); // PID-3
    QStringList codes{QStringLiteral("CBC")};
    // OBR-7 of each OBR; the last one for the OBRs after it
    QStringList collected{QStringLiteral("202401150830")};
    QString physician = QStringLiteral("1234^SMITH^JOHN"); // OBR-16
    QStringList more;                                      // further segments (OBX, NTE)
    QString lineEnd = QStringLiteral("\r");
    bool latin1 = false;

    QByteArray bytes() const
    {
        QStringList lines{
            QStringLiteral("MSH|^~\\&|HIS|CLINIC|||20240115||ORM^O01|MSG1|P|2.3"),
            QStringLiteral("PID|1||%1||%2||%3|%4|||||555-1234")
                .arg(externalId, name, birthDate, sex),
            QStringLiteral("PV1|1|O|ER^12"),
            QStringLiteral("IN1|1|PLAN|PAYER9|MCR") + QString(32, QLatin1Char('|')) +
                QStringLiteral("M-77"),
        };
        for (int i = 0; i < codes.size(); ++i)
            lines << QStringLiteral("OBR|%1|||%2^TEST|||%3")
                             .arg(i + 1)
                             .arg(codes[i], collected.value(i, collected.last())) +
                         QString(9, QLatin1Char('|')) + physician;
        lines << more;
        const QString text = lines.join(lineEnd) + lineEnd;
        return latin1 ? text.toLatin1() : text.toUtf8();
    }
};

// A comma-separated order of one patient with a CBC; the fields the tests
// vary are named.
struct CommaOrder
{
    QString last;
    QString birth = QStringLiteral("06/20/1980");
    QString age = QStringLiteral("44");
    QString sex = QStringLiteral("F");
    QString exlabid = QStringLiteral("A12");

    QByteArray bytes() const
    {
        return QStringLiteral("ANN,%1,%2,%3,Y,%4,SMITH,N,ER,12,O,%5,555,,,,,,,,,,NONE,CBC")
            .arg(last, birth, age, sex, exlabid)
            .toUtf8();
    }
};

inline QByteArray commaOrder(const QString& last)
{
    return CommaOrder{last}.bytes();
}

// The lines of a run's log, without the empty one after its last line end.
inline QStringList logLines(const QString& log)
{
    QStringList lines = log.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

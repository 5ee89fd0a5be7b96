// Three workstations that share one database on a Firebird server import
// their order folders at the same moment, each with kestrova-cli import.
#include "RigServer.h"
#include "TestFolder.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <utime.h>

namespace {
// Three workstations with forty files each, so every count checked at the end must come to 120.
constexpr int kWorkstations = 3;
constexpr int kFilesEach = 40;

// The bytes are written and the file closed before the times are set, since a flush on a later
// close would move the change time again. A failed open stops only this helper, not the test.
void writeAgedFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // older than the two seconds a file being written may still change
    const time_t then = time(nullptr) - 60;
    const utimbuf times{then, then};
    ::utime(QFile::encodeName(path).constData(), &times);
}
} // namespace

// Every file becomes exactly one patient, each run ends with 0 and leaves
// nothing behind: the workstations never write the same row for each new
// patient, and a collision of their transactions is retried.
TEST(ConcurrentImport, ThreeWorkstationsImportAtOnceWithoutLosingAFile)
{
    // Compared as std::string, so a failure prints the reason the server cannot be used.
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("imports"));
    {
        Database db;
        db.setDatabaseName(spec);
        db.setCredentials(RigServer::user(), RigServer::password());
        db.open();
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H')"));
        db.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                  "PARAM1) VALUES ('CBC', 'BLOOD COUNT', 'HE', 'A')"));
        db.executeProcedure(QStringLiteral("ADD_CONFIG"),
                            {QStringLiteral("USER.ACCOUNT"), QStringLiteral("4711"), QString()});
    }

    // Owned by pointer, so every folder stays alive until the end and is destroyed in an order the
    // test picks.
    std::vector<std::unique_ptr<TestFolder>> folders;
    for (int w = 1; w <= kWorkstations; ++w) {
        folders.push_back(std::make_unique<TestFolder>());
        const TestFolder& folder = *folders.back();
        RigServer::useIn(folder, spec, QString::number(w));
        QDir().mkpath(folder.file(QStringLiteral("in")));
        QDir().mkpath(folder.file(QStringLiteral("runtime")));
        // The runtime folder is owner-only, which XDG_RUNTIME_DIR requires.
        QFile::setPermissions(folder.file(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Each last name is W, the workstation, N, the file number; for example, W2N7 is
        // workstation 2, file 7. All 120 names are therefore distinct.
        for (int i = 0; i < kFilesEach; ++i)
            writeAgedFile(
                folder.file(QStringLiteral("in/order%1.csv").arg(i)),
                QStringLiteral("ANN,W%1N%2,06/20/1980,44,Y,F,SMITH,N,ER,12,O,A12,555,,,,,,,,,,"
                               "NONE,CBC")
                    .arg(w)
                    .arg(i)
                    .toUtf8());
    }

    std::vector<std::unique_ptr<QProcess>> runs;
    // All three processes are started before any is awaited, so the imports overlap.
    for (const auto& folder : folders) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), folder->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder->file(QStringLiteral("runtime")));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"),
                 {QStringLiteral("import"), folder->file(QStringLiteral("in"))});
        runs.push_back(std::move(p));
    }
    for (int w = 0; w < kWorkstations; ++w) {
        QProcess& p = *runs[size_t(w)];
        // Each process gets up to 240 seconds. Since they run together, waiting on them in turn
        // does not add up their times.
        ASSERT_TRUE(p.waitForFinished(240000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << "workstation " << w + 1 << "\n"
                                   << out.toStdString() << err.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("ERROR"))) << out.toStdString();
        // Hidden entries are listed too, so no hidden leftover escapes the empty-folder check.
        EXPECT_EQ(QDir(folders[size_t(w)]->file(QStringLiteral("in")))
                      .entryList(QDir::Files | QDir::Hidden)
                      .size(),
                  0);
    }

    Database db;
    db.setDatabaseName(spec);
    db.setCredentials(RigServer::user(), RigServer::password());
    db.open();
    const ResultRows patients =
        db.select(QStringLiteral("SELECT LABID, RLABID, PLAST FROM PATFILE"));
    // Sets drop repeats, so each size of 120 proves that no LABID, RLABID or last name was stored
    // twice or lost.
    QSet<int> labIds;
    QSet<QString> specimenIds, names;
    for (int r = 0; r < patients.rows.size(); ++r) {
        labIds.insert(patients.value(r, QStringLiteral("LABID")).toInt());
        specimenIds.insert(patients.value(r, QStringLiteral("RLABID")).toString());
        names.insert(patients.value(r, QStringLiteral("PLAST")).toString());
    }
    EXPECT_EQ(patients.rows.size(), kWorkstations * kFilesEach);
    EXPECT_EQ(labIds.size(), kWorkstations * kFilesEach);
    EXPECT_EQ(specimenIds.size(), kWorkstations * kFilesEach);
    EXPECT_EQ(names.size(), kWorkstations * kFilesEach);
    // The daily table must also hold one row per imported patient.
    EXPECT_EQ(db.select(QStringLiteral("SELECT COUNT(*) FROM PATFILEDAILY")).rows[0][0].toInt(),
              kWorkstations * kFilesEach);

    // each folder gives KESTROVA_HOME back to the one made before it
    while (!folders.empty())
        folders.pop_back();
}

#pragma once

#include "app/hl7/Thl7.h"
#include "import/ImportFolderEntries.h"
#include "import/ImportJournal.h"
#include "import/ImportSession.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ImportLogFile;
class OrderArchive;
class TDM;
struct OrderFile;

// One run over the import folder: every order file found there becomes a
// patient or is rejected, its copy is kept byte for byte in the archive
// (import/orders below the program folder), and it leaves the import
// folder. The run goes one name at a time (Next), so a window can show each
// file's outcome and stay responsive between files; ImportFolder runs it
// whole.
//
// Several importers may share one import folder (workstations with a
// database each, the program and the command-line tool): a file is claimed
// (FileClaim.h) before it is read, so exactly one importer reads it. A
// claimed file is read only when it is a regular file (never through a
// link), not empty, not larger than the size limit (IMPORT.MAXFILESIZE),
// not open for writing, and as the listing showed it; it is stored only
// when it is still so just before its patient is committed. Anything else
// is logged with its reason and left in the folder under its own name.
//
// No order file is lost or imported twice, also when the process is killed
// at any moment: a file's record (IMPORTED_FILES, by its bytes) is
// committed with its patient; only then is the archive copy written and
// flushed, file and folder, and only then is the file removed, when it is
// still the file that was read. A file found again with a record (a run
// stopped after its commit, or the same bytes dropped again) is archived
// and removed without being imported again. A file changed during the last
// 2 seconds may still be being written and waits for the next run. A rule
// that cannot be evaluated stops the run: every file not yet decided on
// stays. Every line of the log also goes to the day's file below
// import/ (ImportLogFile). One run at a time works on a program folder.
// The statements a file runs are prepared once, when the run begins, and
// run in each file's own transaction (ImportStatements).
class FolderRun
{
public:
    using ProgressListener = std::function<void(int done, int total)>;

    explicit FolderRun(TDM& dm, ImportSession::LogListener log = {},
                       ProgressListener progress = {});
    ~FolderRun();
    FolderRun(const FolderRun&) = delete;
    FolderRun& operator=(const FolderRun&) = delete;

    // Empties the import log, lists the folder of the mask (folder + "*.*")
    // and logs the names. False, with a log line, when there is nothing to
    // run: no import folder, a folder that may not be one
    // (CheckImportFolder), a folder that cannot be read, or another run
    // in progress.
    bool Begin(const QString& mask, bool autoPrint);
    // Handles the next name of the list; false when none was left or the
    // run stopped. An error with one file is logged and the file stays in
    // the import folder.
    bool Next();
    // The end of the run: the removals made durable, the records older
    // than their keeping time dropped, the patient list reopened (the
    // window stores a patient being typed first; one still being typed is
    // left as it is).
    void Finish();

    // The log of the run so far: one line each, ended by carriage return
    // and line feed.
    const QString& log() const { return session_.logText(); }
    // True when a rule could not be evaluated and the run stopped.
    bool stopped() const { return stopped_; }
    // The files this run left in the import folder: not order files, read
    // with an error, still being written, or changed while they were read.
    // Folders and files another importer holds are not counted.
    int left() const { return left_; }

    int total() const { return int(names_.size()); }
    int done() const { return next_; }

private:
    void handle(const FolderEntry& entry);
    bool settled(const FolderEntry& entry);
    // True when the file has left the import folder.
    // archiveName: the file's archive name, taken on the first attempt
    bool importClaimed(OrderFile& file, bool takenOver, QString& archiveName);
    bool finishFile(const OrderFile& file, const QString& archiveName);
    void writeToLogFile(const QString& line);

    TDM& dm_;
    ImportSession session_;
    THL7 parser_; // each file's message; its parse file lies in the program folder
    ProgressListener progress_;
    class RunLock;
    std::unique_ptr<RunLock> lock_;
    std::unique_ptr<OrderArchive> archive_;
    std::unique_ptr<ImportLogFile> logFile_;
    QString folder_;
    QByteArray rawFolder_;
    QByteArray workstation_;
    qint64 maxSize_ = 0;
    QStringList names_;                               // as the log lists them
    std::vector<std::optional<FolderEntry>> entries_; // none for "." and ".."
    QElapsedTimer listed_;
    int next_ = 0;
    int left_ = 0;
    bool autoPrint_ = false;
    bool removed_ = false;
    bool stopped_ = false;
};

// What a whole folder run did: whether it ran (see Begin), whether it
// stopped on a rule, how many files it left in the import folder
// (FolderRun::left), and its log.
struct FolderRunOutcome
{
    bool ran = false;
    bool stopped = false;
    int left = 0;
    QString log;
};

// A whole folder run.
FolderRunOutcome ImportFolder(TDM& dm, const QString& mask, bool autoPrint,
                              ImportSession::LogListener log = {},
                              FolderRun::ProgressListener progress = {});

// The run's wait for files still being written.
constexpr qint64 kSettleMilliseconds = 2000;
// How often one file is read when its store collides with another
// workstation's (RetryOnConflict).
constexpr int kImportConflictAttempts = 5;
// The size limit of an order file when IMPORT.MAXFILESIZE names none.
constexpr qint64 kDefaultMaxOrderFileSize = 1024 * 1024;

#pragma once

#include "import/ImportJournal.h"
#include "import/ImportSession.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class OrderArchive;
class TDM;

// One run over the import folder: every order file found there becomes a
// patient or is rejected, its copy is kept in the archive (import/orders
// below the program folder), and it leaves the import folder. The run goes
// one name at a time (Next), so a window can show each file's outcome and
// stay responsive between files; ImportFolder runs it whole.
//
// No order file is lost or imported twice, also when the process is killed
// at any moment: a file's record (IMPORTED_FILES) is committed with its
// patient; only then is the archive copy written and flushed, file and
// folder, and only then is the file removed, when it is still the file that
// was read. A file found again with a record (a run stopped after its
// commit) is archived and removed without being imported again; a file
// without one (a run stopped before) is imported. A file changed during the
// last 2 seconds may still be being written and waits for the next run.
// One run at a time works on a program folder.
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
    // (ImportFolderRefusal), or another run in progress.
    bool Begin(const QString& mask, bool autoPrint);
    // Handles the next name of the list; false when none was left. An error
    // with one file is logged and the file stays in the import folder.
    bool Next();
    // The end of the run: the removals made durable, the records of the
    // files that left the folder dropped, the patient list reopened (the
    // window stores a patient being typed first; one still being typed is
    // left as it is).
    void Finish();

    int total() const { return int(names_.size()); }
    int done() const { return next_; }

private:
    void handle(const QString& name);
    void finishFile(const struct OrderFile& file, const ImportJournal::Entry& record);

    TDM& dm_;
    ImportSession session_;
    ProgressListener progress_;
    class RunLock;
    std::unique_ptr<RunLock> lock_;
    std::unique_ptr<OrderArchive> archive_;
    QString folder_;
    QStringList names_;
    int next_ = 0;
    bool autoPrint_ = false;
    bool removed_ = false;
};

// A whole folder run. False when it could not start (see Begin).
bool ImportFolder(TDM& dm, const QString& mask, bool autoPrint, ImportSession::LogListener log = {},
                  FolderRun::ProgressListener progress = {});

// The run's wait for files still being written.
constexpr qint64 kSettleMilliseconds = 2000;

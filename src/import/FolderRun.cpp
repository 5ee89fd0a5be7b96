#include "import/FolderRun.h"

#include "app/Tdm.h"
#include "import/CommaOrderImport.h"
#include "import/Hl7OrderImport.h"
#include "import/ImportFolderCheck.h"
#include "import/OrderArchive.h"
#include "import/OrderFile.h"
#include "platform/core/Clock.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The lock that keeps a second run (the program and the command-line tool
// on one program folder) from working at the same time; the system drops
// it when its process ends, however it ends.
class FolderRun::RunLock
{
public:
    explicit RunLock(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw KestrovaError(QStringLiteral("Cannot open the import lock %1: %2")
                                    .arg(path, systemErrorText(errno)));
        held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~RunLock() { ::close(fd_); }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

FolderRun::FolderRun(TDM& dm, ImportSession::LogListener log, ProgressListener progress)
    : dm_(dm), session_{dm, std::move(log)}, progress_(std::move(progress))
{}

FolderRun::~FolderRun() = default;

bool FolderRun::Begin(const QString& mask, bool autoPrint)
{
    dm_.ImportLog.clear();
    autoPrint_ = autoPrint;
    names_.clear();
    next_ = 0;
    folder_ = SplitImportMask(mask).folder;
    const QString refusal = ImportFolderRefusal(folder_, dm_.ExeDir, dm_.ImportDir);
    if (!refusal.isEmpty()) {
        session_.log(refusal + QStringLiteral(" Nothing is imported."));
        return false;
    }
    lock_ = std::make_unique<RunLock>(dm_.ExeDir + QStringLiteral("import/run.lock"));
    if (!lock_->held()) {
        lock_.reset();
        session_.log(QStringLiteral("Another import run is in progress. Nothing is imported."));
        return false;
    }
    archive_ = std::make_unique<OrderArchive>(dm_.ImportDir);
    for (const QString& promised : ImportJournal(dm_.ibdb).archiveNames(folder_))
        archive_->reserve(promised);

    const QString pattern = SplitImportMask(mask).pattern;
    const QDir dir(folder_);
    if (dir.exists()) {
        names_ << QStringLiteral(".") << QStringLiteral("..");
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted))
            if (MatchesImportPattern(name, pattern))
                names_ << name;
    }
    session_.log(QStringLiteral("Files to Import : ") + joinCommaText(names_));
    session_.log(QStringLiteral(" "));
    session_.log(QStringLiteral(" "));
    if (progress_)
        progress_(0, total());
    return true;
}

bool FolderRun::Next()
{
    if (next_ >= names_.size())
        return false;
    const QString name = names_[next_];
    try {
        handle(name);
    } catch (const KestrovaError& e) {
        session_.log(QStringLiteral("ERROR %1 The file stays in the import folder.").arg(e.text()));
    }
    session_.log(QStringLiteral(" "));
    ++next_;
    if (progress_)
        progress_(next_, total());
    return true;
}

void FolderRun::handle(const QString& name)
{
    const std::optional<OrderFile> file = ReadOrderFile(folder_, name);
    if (!file)
        return; // a folder, or a file that is gone
    if (MillisecondsSinceChange(file->stamp) < kSettleMilliseconds) {
        session_.log(QStringLiteral("File changed during the last 2 seconds, left for the next "
                                    "run: ") +
                     file->fullName);
        return;
    }
    // one transaction for the file: its reads, its patient and its record
    Transaction work(dm_.ibdb);
    session_.work = &work;
    const auto noWork = qScopeGuard([this] { session_.work = nullptr; });
    ImportJournal journal(dm_.ibdb);
    if (const std::optional<ImportJournal::Entry> known = journal.find(file->key)) {
        work.rollback();
        session_.log(QStringLiteral("Reading File :") + file->fullName);
        session_.log(known->labId
                         ? QStringLiteral("Already imported as LabID %1; the file is archived "
                                          "now.")
                               .arg(*known->labId)
                         : QStringLiteral("Already read without a patient; the file is "
                                          "archived now."));
        finishFile(*file, *known);
        return;
    }

    ImportJournal::Entry record{file->key, file->fullName, archive_->takeFreeName(name), {}};
    session_.fileRecord = &record;
    const auto noRecord = qScopeGuard([this] { session_.fileRecord = nullptr; });
    dm_.Hl7Parser.Load(file->text);
    const bool stored = dm_.Hl7Parser.Loaded() ? ImportHl7File(session_, *file, autoPrint_)
                                               : ImportCommaFile(session_, *file, autoPrint_);
    if (!stored) {
        journal.record(record, dm_.clock().now());
        work.commit();
    }
    finishFile(*file, record);
}

void FolderRun::finishFile(const OrderFile& file, const ImportJournal::Entry& record)
{
    QString archived;
    try {
        archived = archive_->store(record.archiveName, ArchiveText(file.text));
    } catch (const KestrovaError& e) {
        throw KestrovaError(e.text() + QStringLiteral(" (the file is read; the next run only "
                                                      "archives it)."));
    }
    if (archived != file.name)
        session_.log(QStringLiteral("Archived as ") + archived);
    if (!RemoveOriginal(file)) {
        session_.log(QStringLiteral("The file changed while it was imported; it stays in the "
                                    "import folder: ") +
                     file.fullName);
        return;
    }
    removed_ = true;
}

void FolderRun::Finish()
{
    const auto unlock = qScopeGuard([this] {
        lock_.reset();
        archive_.reset();
    });
    if (lock_) {
        if (removed_)
            syncFolder(folder_);
        ImportJournal(dm_.ibdb).forgetGoneFiles(folder_);
    }
    // the window stores a patient being typed first; typing it could not
    // store is never thrown away by reading the list again
    if (dm_.tbPats.isOpen() && !dm_.tbPats.isEditing())
        dm_.tbPats.reopen();
    dm_.RefreshPatientProcedures();
}

bool ImportFolder(TDM& dm, const QString& mask, bool autoPrint, ImportSession::LogListener log,
                  FolderRun::ProgressListener progress)
{
    FolderRun run(dm, std::move(log), std::move(progress));
    if (!run.Begin(mask, autoPrint))
        return false;
    while (run.Next()) {
    }
    run.Finish();
    return true;
}

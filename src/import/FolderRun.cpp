/*
 * Runs one import pass over a folder, and FolderRun's methods must be called in order: Begin, then
 * Next until it returns false, then Finish. Begin checks the folder, takes the run lock, prepares
 * the archive and statements, and lists the matching entries. Next handles one listed entry per
 * call: handle filters and claims the file by rename, reads it under its claim name, and has a
 * scope guard rename it back unless it left the folder. importClaimed imports the file in one
 * transaction, retried on conflicts, and finishFile archives it and then removes the original.
 * left_ counts files left behind and next_ indexes entries_, whose first two slots stand for "."
 * and "..".
 */
#include "import/FolderRun.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "app/validation/ValidationLibrary.h"
#include "import/CommaOrderImport.h"
#include "import/FileClaim.h"
#include "import/Hl7OrderImport.h"
#include "import/ImportFolderCheck.h"
#include "import/ImportLogFile.h"
#include "import/OrderArchive.h"
#include "import/OrderFile.h"
#include "platform/core/Clock.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/db/ConflictRetry.h"
#include "platform/db/Database.h"
#include "platform/db/DirectTransaction.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The lock that keeps a second run (the program and the command-line tool
// on one program folder) from working at the same time; the system drops
// it when its process ends, however it ends.
class FolderRun::RunLock
{
public:
    // Failing to open the lock file throws, while a lock already held elsewhere only leaves held()
    // false: LOCK_NB makes flock return at once instead of waiting.
    explicit RunLock(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw KestrovaError(QStringLiteral("Cannot open the import lock %1: %2")
                                    .arg(path, systemErrorText(errno)));
        held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the descriptor releases the flock; fd_ is open here because the constructor throws
    // otherwise.
    ~RunLock() { ::close(fd_); }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

namespace {
const QString kFileStays = QStringLiteral("The file stays in the import folder.");

qint64 nowNs()
{
    // Milliseconds become nanoseconds (1 ms is 1000000 ns), so this value compares with the file
    // system's nanosecond times in MayTakeOver.
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

QString changedLately(const QString& fullName)
{
    return QStringLiteral("File changed during the last 2 seconds, left for the next run: ") +
           fullName;
}
} // namespace

// Each log line first goes to the day's log file and then to the caller's listener. logFile_ is
// null until Begin creates it, so earlier lines only reach the listener.
FolderRun::FolderRun(TDM& dm, ImportSession::LogListener log, ProgressListener progress)
    : dm_(dm), session_(dm,
                        [this, listener = std::move(log)](const QString& line) {
                            writeToLogFile(line);
                            if (listener)
                                listener(line);
                        }),
      parser_(dm.ExeDir), progress_(std::move(progress))
{}

FolderRun::~FolderRun() = default;

void FolderRun::writeToLogFile(const QString& line)
{
    if (logFile_)
        logFile_->append(line);
}

bool FolderRun::Begin(const QString& mask, bool autoPrint)
{
    session_.clearLog();
    autoPrint_ = autoPrint;
    names_.clear();
    entries_.clear();
    next_ = 0;
    left_ = 0;
    stopped_ = false;
    // The folder part of the mask is joined directly to entry names later (folder_ + entry.name).
    folder_ = SplitImportMask(mask).folder;
    rawFolder_ = QFile::encodeName(folder_);
    // The workstation id is derived from the program folder and appears in every claim name this
    // run makes.
    workstation_ = WorkstationId(dm_.ExeDir);
    const QDate today = dm_.clock().today();
    logFile_ = std::make_unique<ImportLogFile>(dm_.ExeDir + QStringLiteral("import/"), today);
    logFile_->removeOldFiles(today);
    writeToLogFile(QStringLiteral("---- import run of %1 on %2, folder %3")
                       .arg(dm_.clock().now().toString(Qt::ISODate),
                            QString::fromLatin1(workstation_), folder_));

    // The folder is checked before the lock is taken, so an unusable folder is reported without
    // opening import/run.lock.
    const ImportFolderCheck folderCheck = CheckImportFolder(folder_, dm_.ExeDir, dm_.ImportDir);
    if (!folderCheck.ok) {
        session_.log(folderCheck.error + QStringLiteral(" Nothing is imported."));
        return false;
    }
    lock_ = std::make_unique<RunLock>(dm_.ExeDir + QStringLiteral("import/run.lock"));
    // A refused lock is dropped at once, closing its descriptor, because Begin returns false and
    // Finish is not expected to follow.
    if (!lock_->held()) {
        lock_.reset();
        session_.log(QStringLiteral("Another import run is in progress. Nothing is imported."));
        return false;
    }
    archive_ = std::make_unique<OrderArchive>(dm_.ImportDir);
    // Archive names the journal already promised for this folder are reserved before any file
    // takes a free name.
    for (const QString& promised : session_.journal().archiveNames(folder_))
        archive_->reserve(promised);
    // the statements of every file's patient, prepared once for the run
    session_.statements();
    bool sized = false;
    // For example, " 2048000 " trims to 2048000; an empty, non-numeric, zero or negative value
    // falls back to the 1 MiB default.
    maxSize_ = dm_.config().GetConfig(Config::ImportMaxFileSize).trimmed().toLongLong(&sized);
    if (!sized || maxSize_ <= 0)
        maxSize_ = kDefaultMaxOrderFileSize;

    const FolderListing listing = ListFolderEntries(rawFolder_);
    if (listing.error != 0) {
        session_.log(QStringLiteral("Files to Import : "));
        session_.log(QStringLiteral("ERROR The import folder %1 cannot be read: %2. Nothing is "
                                    "imported.")
                         .arg(folder_, systemErrorText(listing.error)));
        // Begin fails here after taking the lock, so the lock and the archive are released now.
        lock_.reset();
        archive_.reset();
        return false;
    }
    const QString pattern = SplitImportMask(mask).pattern;
    // The two placeholder names and two empty slots keep names_ and entries_ aligned by index;
    // total() counts them too, so two matching files give a total of 4.
    names_ << QStringLiteral(".") << QStringLiteral("..");
    entries_.resize(2);
    for (const FolderEntry& entry : listing.entries)
        if (MatchesImportPattern(entry.name, pattern)) {
            names_ << entry.name;
            entries_.push_back(entry);
        }
    // The timer starts once the folder is listed; settled measures its 2-second wait from this
    // moment rather than from each file.
    listed_.start();
    session_.log(QStringLiteral("Files to Import : ") + joinCommaText(names_));
    session_.log(QStringLiteral(" "));
    session_.log(QStringLiteral(" "));
    if (progress_)
        progress_(0, total());
    return true;
}

bool FolderRun::Next()
{
    if (stopped_ || next_ >= int(entries_.size()))
        return false;
    // An empty slot ("." or "..") is stepped over, though it still advances the progress.
    const std::optional<FolderEntry> entry = entries_[size_t(next_)];
    try {
        if (entry)
            handle(*entry);
    } catch (const RuleNotEvaluated& e) {
        session_.log(QStringLiteral("ERROR %1. The import stops: correct the rule in IMPORT.INI; "
                                    "this file and the files after it stay in the import folder.")
                         .arg(e.text()));
        // The file the rule stopped on is not counted in left_; every later file is never handled,
        // because Next returns false from now on.
        stopped_ = true;
    } catch (const KestrovaError& e) {
        session_.log(QStringLiteral("ERROR %1 ").arg(e.text()) + kFileStays);
        // Any other error counts the file as left and the run goes on with the next name.
        ++left_;
    }
    session_.log(QStringLiteral(" "));
    // next_ advances even when the run stops, so done() includes the file it stopped on.
    ++next_;
    if (progress_)
        progress_(next_, total());
    return !stopped_;
}

// A file may still be being written when it changed during the last 2
// seconds. Its time is the file system's, whose clock may run ahead of this
// one: a file dated in the future is watched by this run instead, and taken
// when it has not changed for 2 seconds since it was listed.
bool FolderRun::settled(const FolderEntry& entry)
{
    // A negative age means the file's time lies ahead of this clock. For example, age 500 is
    // logged and left, age 2500 is taken, and age -300 is watched below.
    const qint64 age = MillisecondsSinceChange(entry.stamp);
    const QString fullName = folder_ + entry.name;
    if (age >= kSettleMilliseconds)
        return true;
    if (age >= 0) {
        session_.log(changedLately(fullName));
        ++left_;
        return false;
    }
    // Only the rest of the 2 seconds since listing is slept, and it blocks the calling thread:
    // listed 1200 ms ago gives a sleep of 800 ms, while listed 3000 ms ago gives none.
    const qint64 waited = listed_.elapsed();
    if (waited < kSettleMilliseconds)
        QThread::msleep(quint64(kSettleMilliseconds - waited));
    // The entry is looked up again by its raw name; any change of kind or stamp means it is still
    // being written.
    const FolderEntry now = LookAtEntry(rawFolder_, entry.rawName);
    if (now.kind != entry.kind || !(now.stamp == entry.stamp)) {
        session_.log(changedLately(fullName));
        ++left_;
        return false;
    }
    session_.log(QStringLiteral("The file is dated in the future (%1); it has not changed for 2 "
                                "seconds and is read now: %2")
                     .arg(QDateTime::fromMSecsSinceEpoch(entry.stamp.changedNs / 1000000)
                              .toString(Qt::ISODate),
                          fullName));
    return true;
}

void FolderRun::handle(const FolderEntry& entry)
{
    QByteArray ownName; // the file's own name
    QByteArray claim;   // the name it has while this run works on it
    bool takenOver = false;
    // Entries already under a claim name skip the size and settle checks here; ReadOrderFile
    // applies its own checks after the claim.
    if (const std::optional<ClaimName> held = ParseClaimName(entry.rawName)) {
        // a claim: this run's own from before, or one whose importer is gone
        if (entry.kind != FolderEntry::Kind::File)
            return;
        // The entry's status-change time serves as the moment of the claim when judging staleness.
        if (!MayTakeOver(*held, workstation_, entry.statusChangedNs, nowNs())) {
            session_.log(QStringLiteral("Claimed by another import (workstation %1, process "
                                        "%2), left to it: %3")
                             .arg(QString::fromLatin1(held->workstation))
                             .arg(held->process)
                             .arg(NameForLog(held->fileName)));
            return;
        }
        ownName = held->fileName;
        takenOver = true;
        // When the new claim name equals the entry's name, the claim is already this process's, so
        // no rename is needed.
        claim = MakeClaimName({workstation_, qint64(::getpid()), ownName});
        if (claim != entry.rawName) {
            const int error = RenameInFolder(rawFolder_, entry.rawName, claim);
            // ENOENT means the claim name no longer exists because another importer renamed it
            // first; the file is neither logged nor counted.
            if (error == ENOENT)
                return; // another importer took it over first
            if (error != 0)
                throw KestrovaError(QStringLiteral("Cannot take over the claimed file %1: %2.")
                                        .arg(folder_ + entry.name, systemErrorText(error)));
            session_.log(QStringLiteral("Taken over from an import that stopped: ") + folder_ +
                         NameForLog(ownName));
        }
    } else {
        const QString fullName = folder_ + entry.name;
        switch (entry.kind) {
        // An entry that vanished after listing is silently skipped.
        case FolderEntry::Kind::Gone:
            return;
        case FolderEntry::Kind::File:
            break;
        default:
            session_.log(QStringLiteral("Not an order file (a %1), left in the import folder: ")
                             .arg(KindText(entry.kind)) +
                         fullName);
            // a folder in the import folder is no file left behind
            if (entry.kind != FolderEntry::Kind::Folder)
                ++left_;
            return;
        }
        // The size checks use the listing's stamp; ReadOrderFile checks the claimed file again.
        if (entry.stamp.size == 0) {
            session_.log(QStringLiteral("Empty file, left in the import folder: ") + fullName);
            ++left_;
            return;
        }
        if (entry.stamp.size > maxSize_) {
            session_.log(QStringLiteral("File of %1 bytes, larger than the limit of %2 bytes "
                                        "(IMPORT.MAXFILESIZE); not read, left in the import "
                                        "folder: ")
                             .arg(entry.stamp.size)
                             .arg(maxSize_) +
                         fullName);
            ++left_;
            return;
        }
        // Settling is checked before claiming, so a file still being written keeps its own name in
        // the folder.
        if (!settled(entry))
            return;
        ownName = entry.rawName;
        claim = MakeClaimName({workstation_, qint64(::getpid()), ownName});
        const int error = RenameInFolder(rawFolder_, ownName, claim);
        // Losing the race for the rename is not an error, and the file is not counted in left_.
        if (error == ENOENT)
            return; // another importer claimed it first
        if (error != 0)
            throw KestrovaError(QStringLiteral("Cannot claim the file %1 for the import: %2.")
                                    .arg(fullName, systemErrorText(error)));
    }

    // From here on the file lies under its claim; unless it has left the
    // folder, it gets its own name back.
    bool gone = false;
    // The guard runs on every later return and on any throw, including from the retries below. It
    // renames the claim back unless gone says the file has left the folder.
    const auto giveBack = qScopeGuard([&] {
        if (gone)
            return;
        const int error = GiveBackClaim(rawFolder_, claim, ownName);
        if (error != 0)
            session_.log(QStringLiteral("The file keeps its claim name %1 (%2); the next run "
                                        "takes it up.")
                             .arg(NameForLog(claim), systemErrorText(error)));
    });
    OrderFile file;
    file.name = NameForLog(ownName);
    file.fullName = folder_ + file.name;
    // The claimed entry is looked at again under its new name; its stamp is what ReadOrderFile
    // holds the open file against.
    const FolderEntry claimed = LookAtEntry(rawFolder_, claim);
    const QByteArray claimPath = rawFolder_ + claim;
    switch (ReadOrderFile(claimPath, claimed.stamp, maxSize_, file)) {
    case OrderFileRead::Read:
        break;
    case OrderFileRead::Gone:
        // A file no longer under its claim name has nothing to give back, so the guard is told to
        // skip the rename.
        gone = true;
        return;
    case OrderFileRead::NotRegular:
        session_.log(QStringLiteral("Not an order file, left in the import folder: ") +
                     file.fullName);
        ++left_;
        return;
    case OrderFileRead::Empty:
        session_.log(QStringLiteral("Empty file, left in the import folder: ") + file.fullName);
        ++left_;
        return;
    case OrderFileRead::TooLarge:
        session_.log(QStringLiteral("File larger than the limit of %1 bytes "
                                    "(IMPORT.MAXFILESIZE); not read, left in the import folder: ")
                         .arg(maxSize_) +
                     file.fullName);
        ++left_;
        return;
    case OrderFileRead::OpenForWriting:
        session_.log(QStringLiteral("File still open for writing, left for the next run: ") +
                     file.fullName);
        ++left_;
        return;
    case OrderFileRead::Changed:
        session_.log(changedLately(file.fullName));
        ++left_;
        return;
    }
    // The read file must match the listing in inode, size and change time; a file replaced or
    // rewritten between listing and claim is therefore left instead of read.
    if (!(file.stamp.inode == entry.stamp.inode && file.stamp.size == entry.stamp.size &&
          file.stamp.changedNs == entry.stamp.changedNs)) {
        session_.log(changedLately(file.fullName));
        ++left_;
        return;
    }
    // Workstations that import into one database at the same moment may
    // collide on the same rows; the file's transaction is then undone and
    // the file read again, a few times.
    QString archiveName;
    // archiveName survives across attempts, so a retried file keeps the archive name of its first
    // attempt; gone takes the result of the attempt that completes.
    RetryOnConflict([&] { gone = importClaimed(file, takenOver, archiveName); },
                    kImportConflictAttempts,
                    [this](int next, const UpdateConflict& conflict) {
                        // next is the number of the attempt about to start, and it is logged
                        // against the limit of 5.
                        session_.log(QStringLiteral("The database reported a conflict with "
                                                    "another connection (%1); nothing of the "
                                                    "file is stored yet, it is read again "
                                                    "(attempt %2 of %3).")
                                         .arg(conflict.text())
                                         .arg(next)
                                         .arg(kImportConflictAttempts));
                    });
}

bool FolderRun::importClaimed(OrderFile& file, bool takenOver, QString& archiveName)
{
    // one transaction for the file: its reads, its patient and its record
    DirectTransaction work(dm_.ibdb);
    // The session points at this local transaction only while the file is imported; noWork clears
    // the pointer on every exit so it never outlives the transaction.
    session_.work = &work;
    const auto noWork = qScopeGuard([this] { session_.work = nullptr; });
    ImportJournal& journal = session_.journal();
    // The journal is looked up by the file's key within this transaction.
    if (const std::optional<ImportJournal::Entry> known = journal.find(work, file.key)) {
        const bool copied = archive_->holds(known->archiveName, file.bytes);
        // A record with a LabID, an archive that lacks these bytes, or a taken-over claim means
        // the file is archived without being imported. Only a record without a patient whose bytes
        // are already archived, found on a fresh claim, is forgotten and read anew.
        if (known->labId || !copied || takenOver) {
            // Nothing is stored for this file, so the transaction is rolled back before the
            // archive work starts.
            work.rollback();
            session_.log(QStringLiteral("Reading File :") + file.fullName);
            if (known->labId && copied && !takenOver)
                // the same bytes dropped again (a sender's retransmission)
                session_.log(QStringLiteral("Already imported as LabID %1 from the same bytes "
                                            "(%2, read on %3); the file is archived, not "
                                            "imported again.")
                                 .arg(*known->labId)
                                 .arg(known->fileName, known->decidedAt.toString(
                                                           QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
            else
                // a run stopped after its decision, before the file left
                session_.log(known->labId
                                 ? QStringLiteral("Already imported as LabID %1; the file is "
                                                  "archived now.")
                                       .arg(*known->labId)
                                 : QStringLiteral("Already read without a patient; the file is "
                                                  "archived now."));
            return finishFile(file, known->archiveName);
        }
        // a file that gave no patient, dropped again: it is read anew
        journal.forget(work, file.key);
    }

    // the archive name is taken once, whatever number of attempts it needs
    if (archiveName.isEmpty())
        archiveName = archive_->takeFreeName(file.name);
    // The record is filled in by the import through session_.fileRecord and committed with the
    // patient.
    ImportJournal::Entry record{file.key, file.fullName, archiveName, {}, {}};
    session_.fileRecord = &record;
    // The hook checks that the file is still as it was read. A throw from it happens before the
    // commit below is reached, so nothing of the file is committed.
    session_.beforeCommit = [&file] {
        if (!StillAsRead(file))
            throw KestrovaError(QStringLiteral("The file changed or was opened for writing while "
                                               "it was imported; nothing of it is stored."));
    };
    // fileRecord and beforeCommit refer to locals of this call, so the guard clears both on every
    // exit.
    const auto noRecord = qScopeGuard([this] {
        session_.fileRecord = nullptr;
        session_.beforeCommit = {};
    });
    // When the text loads as an HL7 message it is imported as one; otherwise it is taken as a
    // comma-separated order file.
    parser_.Load(file.text);
    const bool stored = parser_.Loaded() ? ImportHl7File(session_, file, parser_, autoPrint_)
                                         : ImportCommaFile(session_, file, autoPrint_);
    // When no patient was stored, the decision is still recorded and committed. A later run then
    // finds the record and only archives the file.
    if (!stored) {
        journal.record(work, record, dm_.clock().now());
        session_.beforeCommit();
        work.commit();
    }
    return finishFile(file, record.archiveName);
}

bool FolderRun::finishFile(const OrderFile& file, const QString& archiveName)
{
    QString archived;
    try {
        // An archive failure comes after the decision was committed, so the rethrown text tells
        // that the next run only archives the file.
        archived = archive_->store(archiveName, file.bytes);
    } catch (const KestrovaError& e) {
        throw KestrovaError(e.text() + QStringLiteral(" (the file is read; the next run only "
                                                      "archives it)."));
    }
    // The archive name differs from the file's own name when the archive had to choose another
    // free one.
    if (archived != file.name)
        session_.log(QStringLiteral("Archived as ") + archived);
    // When the original no longer matches what was read, it stays and counts as left; the guard in
    // handle then gives it back its own name.
    if (!RemoveOriginal(file)) {
        session_.log(QStringLiteral("The file changed while it was imported; it stays in the "
                                    "import folder: ") +
                     file.fullName);
        ++left_;
        return false;
    }
    // removed_ tells Finish to sync the folder, so the removals survive a crash.
    removed_ = true;
    return true;
}

void FolderRun::Finish()
{
    // The lock and the archive are released on every exit from Finish, including a throw.
    const auto unlock = qScopeGuard([this] {
        lock_.reset();
        archive_.reset();
    });
    // lock_ is set only after a successful Begin, so syncing, pruning and the summary happen only
    // then; the patient list below is refreshed either way.
    if (lock_) {
        if (removed_)
            syncFolder(folder_);
        // the records are dropped again by a later run when another
        // workstation keeps them busy now
        try {
            // Records older than kKeepDays are dropped with up to 5 attempts; a conflict still
            // left after those is logged rather than failing the run.
            RetryOnConflict(
                [this] {
                    session_.journal().forgetDecidedBefore(
                        dm_.clock().now().addDays(-ImportJournal::kKeepDays));
                },
                kImportConflictAttempts);
        } catch (const UpdateConflict& e) {
            session_.log(QStringLiteral("Old records of imported files are left for a later run "
                                        "(%1).")
                             .arg(e.text()));
        }
        if (left_ > 0)
            session_.log(QStringLiteral("%1 file(s) stay in the import folder (see above why); "
                                        "the next run reads them again.")
                             .arg(left_));
    }
    // the window stores a patient being typed first; typing it could not
    // store is never thrown away by reading the list again
    if (dm_.tbPats.isOpen() && !dm_.tbPats.isEditing())
        dm_.tbPats.reopen();
    dm_.RefreshPatientProcedures();
}

// When Begin fails, ImportFolder returns at once with ran false and the log, without calling
// Finish.
FolderRunOutcome ImportFolder(TDM& dm, const QString& mask, bool autoPrint,
                              ImportSession::LogListener log, FolderRun::ProgressListener progress)
{
    FolderRun run(dm, std::move(log), std::move(progress));
    if (!run.Begin(mask, autoPrint))
        return {false, false, 0, run.log()};
    // Next does all the work, and the loop ends when no name is left or a rule stopped the run.
    while (run.Next()) {
    }
    run.Finish();
    return {true, run.stopped(), run.left(), run.log()};
}

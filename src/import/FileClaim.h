#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Claims on the files of an import folder that several importers may share
// (workstations on one network folder, the program and the command-line
// tool). An importer claims a file before it reads it by renaming it, in the
// same folder, to a claim name that carries its workstation and process:
// a rename succeeds for one importer only, so exactly one reads the file.
// The claim name keeps the file's own name, so a claim can be given back
// (renamed to the file's name) or taken over by another importer when its
// owner is gone: at once when the owner is this workstation and its process
// no longer runs, after kStaleClaimSeconds when it is another workstation.
// A later importer that batches files can claim the same way.

// How long a claim of another workstation is respected.
constexpr qint64 kStaleClaimSeconds = 30 * 60;

struct ClaimName
{
    QByteArray workstation;
    qint64 process = 0;
    QByteArray fileName; // the file's own name
};

// ".claim~WORKSTATION~PROCESS~NAME"
QByteArray MakeClaimName(const ClaimName& claim);
// Nothing when the name is not a claim name.
std::optional<ClaimName> ParseClaimName(const QByteArray& name);

// This workstation as a claim names it: the host name (letters, digits,
// "-" and "." only) and a short digest of the program folder, so two
// program folders on one machine are two workstations.
QByteArray WorkstationId(const QString& programFolder);

// Whether a claim may be taken over now: one of this workstation whose
// process is this one (a run before this one) or no longer runs, or any
// claim made longer than kStaleClaimSeconds ago.
bool MayTakeOver(const ClaimName& claim, const QByteArray& workstation, qint64 claimedNs,
                 qint64 nowNs);

// Renames from to to in the folder; to must be a name no other importer
// uses (a claim name of this process). Returns 0, or the errno: ENOENT
// when another importer renamed it first.
int RenameInFolder(const QByteArray& folder, const QByteArray& from, const QByteArray& to);

// Renames a claim back to the file's own name, never replacing a file of
// that name. Returns 0, or the errno (EEXIST when the name is taken).
int GiveBackClaim(const QByteArray& folder, const QByteArray& claim, const QByteArray& name);

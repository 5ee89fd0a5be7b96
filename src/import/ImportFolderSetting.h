#pragma once

#include <QDate>
#include <QString>
#include <optional>

class TDM;

// The settings of the import page: the import folder (IMPORT.DIR) and the
// labels printed after each imported patient (LABELS.AUTOPRINT).

// The password of "Change Import Dir" for a day: the account number
// followed by the day of the month as two digits. It is never logged.
QString ImportPathPassword(const QString& accountNo, const QDate& today);

// "Change Import Dir": the password is asked ("Change Import Path",
// "Password"); when it matches, a folder ("Select Import Path"). A folder
// that may be the import folder (CheckImportFolder) is stored as
// IMPORT.DIR with a trailing separator and returned. A wrong password or a
// cancelled dialog changes nothing and shows nothing; a refused folder is
// named in a notice and changes nothing.
std::optional<QString> ChangeImportPath(TDM& dm);

// "Auto Print Labels": LABELS.AUTOPRINT becomes "T" or "F".
void SetAutoPrint(TDM& dm, bool on);

// The search mask of a run over the import folder: IMPORT.DIR and "*.*".
QString ImportFolderMask(const TDM& dm);

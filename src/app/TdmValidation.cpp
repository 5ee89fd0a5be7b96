#include "app/IniFile.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"

#include <QFile>

// The validation library in force: the configuration text VALID.CODE when
// it is not empty, else IMPORT.DAT of the program folder, else the built-in
// library, which is written to IMPORT.DAT when that file is missing.
void TDM::LoadValidationLibrary()
{
    const QString importDat =
        IniFile::resolveCaseInsensitive(ExeDir + QStringLiteral("IMPORT.DAT"));
    QString code;
    QFile f(importDat);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw KestrovaError(
                QStringLiteral("Cannot read \"%1\": %2").arg(importDat, f.errorString()));
        code = QString::fromUtf8(f.readAll());
    }
    const QString configured = GetConfigText(QStringLiteral("VALID.CODE"));
    if (!configured.isEmpty())
        code = configured;
    ValidationCode = code;
}

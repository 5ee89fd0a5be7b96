#include "import/ImportSession.h"

#include "app/Tdm.h"

void AddImportLog(TDM& dm, const QString& line)
{
    dm.ImportLog += line + QStringLiteral("\r\n");
}

void ImportSession::log(const QString& line)
{
    AddImportLog(dm, line);
    if (listener)
        listener(line);
}

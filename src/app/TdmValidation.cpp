#include "app/Tdm.h"

// The validation library in force: the configuration text VALID.CODE when
// it is not empty, else IMPORT.DAT of the program folder, else the built-in
// library, which is written to IMPORT.DAT when that file is missing. Rules
// read their settings from IMPORT.INI through the profile helpers.
void TDM::LoadValidationLibrary()
{
    script.SetImportIni(
        [this](const QString& section, const QString& key) {
            return IniRead(QStringLiteral("IMPORT"), section, key);
        },
        [this](const QString& section, const QString& key, const QString& value) {
            IniWrite(QStringLiteral("IMPORT"), section, key, value);
        });
    script.Load(ExeDir, config_.GetConfigText(Config::ValidCode));
}

QString TDM::ReadImportSetting(const QString& section, const QString& key,
                               const QString& defaultText)
{
    return script.ReadImportSetting(section, key, defaultText);
}

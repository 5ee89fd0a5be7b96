#pragma once

#include "app/IniFile.h"
#include "import/ImportRules.h"

#include <QString>
#include <functional>

class ValidationLibrary;

// IMPORT.INI as one order file sees it: read once when the file's import
// starts, so a setting edited meanwhile applies from the next file on. A key
// that is missing or empty reads as its default, and every such default is
// written to the file in one write (writeDefaults), so that after the first
// import the file lists every setting, ready to be edited.
class ImportSettings
{
public:
    explicit ImportSettings(const QString& exeDir);

    // The key's text; its default when the key is missing or empty.
    QString ReadImportSetting(const QString& section, const QString& key,
                              const QString& defaultText);
    QString path(const FieldPath& field)
    {
        return ReadImportSetting(ImportSections::Hl7Map, field.keyText(), field.defaultText());
    }

    // One value through a rule of a section (VALIDATION or VALIDATION2). A
    // rule that cuts the value to its start is logged with the whole value.
    // Throws RuleNotEvaluated when the library cannot evaluate the rule.
    QString apply(ValidationLibrary& library, const QString& section, const ImportRule& rule,
                  const QString& value, const std::function<void(const QString&)>& log = {});

    // Writes the defaults read so far under their keys; nothing when every
    // key was there. A file that cannot be written is reported through log:
    // the defaults apply all the same.
    void writeDefaults(const std::function<void(const QString&)>& log);

private:
    IniFile ini_;
    bool changed_ = false;
};

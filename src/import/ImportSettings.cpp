/*
 * Reads IMPORT.INI from the program folder and fills each missing or empty key with its default,
 * both in memory and, after writeDefaults, on disk. Values pass through validation rules whose
 * text comes from those same settings. changed_ links the readers to writeDefaults: it is set
 * whenever a default is filled in, and it is cleared only by a save that succeeds.
 */
#include "import/ImportSettings.h"

#include "app/validation/ValidationLibrary.h"
#include "platform/core/Error.h"

ImportSettings::ImportSettings(const QString& exeDir) : ini_(exeDir + QStringLiteral("IMPORT.INI"))
{}

QString ImportSettings::ReadImportSetting(const QString& section, const QString& key,
                                          const QString& defaultText)
{
    // An empty value counts as missing, so a key set to nothing is overwritten with its default.
    const QString text = ini_.value(section, key);
    if (!text.isEmpty())
        return text;
    ini_.setValue(section, key, defaultText);
    changed_ = true;
    return defaultText;
}

QString ImportSettings::apply(ValidationLibrary& library, const QString& section,
                              const ImportRule& rule, const QString& value,
                              const std::function<void(const QString&)>& log)
{
    const QString text = ReadImportSetting(section, rule.keyText(), rule.defaultText());
    // In Throw mode a rule the library cannot evaluate throws instead of reporting. For example,
    // the value "ABCDEFG" cut to "ABCDE" logs "shortened the value to 5 characters". A result that
    // is not a prefix of the value is not logged.
    const QString result = library.ApplyRuleText(rule.keyText(), QChar::fromLatin1(rule.kind), text,
                                                 value, ValidationLibrary::RuleReports::Throw);
    // a rule that keeps the start of a longer value has cut it
    if (log && !result.isEmpty() && result.size() < value.size() && value.startsWith(result))
        log(QStringLiteral("%1 shortened the value to %2 characters: %3")
                .arg(rule.keyText())
                .arg(result.size())
                .arg(value));
    return result;
}

void ImportSettings::writeDefaults(const std::function<void(const QString&)>& log)
{
    if (!changed_)
        return;
    // Only a KestrovaError from the save is caught. changed_ then stays true, so a later call
    // tries to write again.
    try {
        ini_.save();
        changed_ = false;
    } catch (const KestrovaError& e) {
        log(e.text());
    }
}

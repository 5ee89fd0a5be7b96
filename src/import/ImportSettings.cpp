#include "import/ImportSettings.h"

#include "app/validation/ValidationLibrary.h"
#include "platform/core/Error.h"

ImportSettings::ImportSettings(const QString& exeDir) : ini_(exeDir + QStringLiteral("IMPORT.INI"))
{}

QString ImportSettings::ReadImportSetting(const QString& section, const QString& key,
                                          const QString& defaultText)
{
    const QString text = ini_.value(section, key);
    if (!text.isEmpty())
        return text;
    ini_.setValue(section, key, defaultText);
    changed_ = true;
    return defaultText;
}

QString ImportSettings::apply(ValidationLibrary& library, const QString& section,
                              const ImportRule& rule, const QString& value)
{
    const QString text = ReadImportSetting(section, rule.keyText(), rule.defaultText());
    return library.ApplyRuleText(rule.keyText(), QChar::fromLatin1(rule.kind), text, value);
}

void ImportSettings::writeDefaults(const std::function<void(const QString&)>& log)
{
    if (!changed_)
        return;
    try {
        ini_.save();
        changed_ = false;
    } catch (const KestrovaError& e) {
        log(e.text());
    }
}

#pragma once

#include "platform/core/Error.h"
#include "script/ScriptEngine.h"

#include <QString>
#include <functional>
#include <memory>

class UserPrompts;

// A rule of IMPORT.INI that the library could not evaluate (a syntax error,
// an unknown name): a site's configuration error, which no order file can
// pass; the text names the rule.
class RuleNotEvaluated : public KestrovaError
{
public:
    using KestrovaError::KestrovaError;
};

// The validation library of the order import: the script engine loaded
// with the library's functions (built-in text, IMPORT.DAT, VALID.CODE), the
// import settings reader and the rule evaluation every imported field goes
// through. Owned by the application context; used from the window thread.
class ValidationLibrary
{
public:
    // Access to the import settings file IMPORT.INI, given by the program
    // (its INI helpers with the file name IMPORT).
    using IniReader = std::function<QString(const QString& section, const QString& key)>;
    using IniWriter =
        std::function<void(const QString& section, const QString& key, const QString& value)>;

    // Message boxes of the library (a rule's error) go to prompts.
    explicit ValidationLibrary(UserPrompts& prompts);
    ~ValidationLibrary();
    ValidationLibrary(const ValidationLibrary&) = delete;
    ValidationLibrary& operator=(const ValidationLibrary&) = delete;

    void SetImportIni(IniReader read, IniWriter write);

    // Loads the library once at start: the built-in text, then IMPORT.DAT of
    // the program folder when it exists (else the built-in text is written
    // there), then the configuration text VALID.CODE when it is not empty.
    // Each text is added to the engine; a later one replaces functions of
    // the same name. A text that cannot be read or compiled is reported
    // through the prompts and the earlier texts stay in force.
    // writeMissing false leaves a missing IMPORT.DAT alone (tools that only
    // look).
    void Load(const QString& exeDir, const QString& validCodeText, bool writeMissing = true);

    // Where the text in force last came from: "VALID.CODE", "IMPORT.DAT"
    // or "built-in".
    QString LibrarySource() const { return source_; }
    // That text.
    const QString& LibraryText() const { return text_; }

    // IMPORT.INI's value of section/key; when empty, the default, which is
    // also written under the key.
    QString ReadImportSetting(const QString& section, const QString& key,
                              const QString& defaultText);

    // The expression template for a rule: valid("s","%s","rule") with the
    // rule trimmed and its double quotes turned into single quotes.
    static QString BuildValidCall(QChar kind, const QString& rule);

    // Puts a value into a template's "%s" as one string literal: every
    // double quote doubled, line breaks joined in with vbCr / vbLf, so a
    // value can never change what the engine runs.
    static QString FillTemplate(const QString& expressionTemplate, const QString& value);

    // One field through its rule: reads the rule (section, key, default),
    // builds the call, evaluates it with the value and returns the result
    // as text. Throws KestrovaError when the evaluation fails outside the
    // library's own trapping.
    QString ApplyRule(const QString& section, const QString& key, const QString& defaultRule,
                      QChar kind, const QString& value);
    // The same with the rule already read (key names it in an error). What
    // the library reports of a rule it could not evaluate is shown as its
    // message box, or with RuleReports::Throw kept from the user and thrown
    // as RuleNotEvaluated (the order import stops on it).
    enum class RuleReports
    {
        Show,
        Throw
    };
    QString ApplyRuleText(const QString& key, QChar kind, const QString& rule, const QString& value,
                          RuleReports reports = RuleReports::Show);

    // Evaluates a template such as CheckName("%s") with a value.
    QString EvaluateTemplate(const QString& expressionTemplate, const QString& value);

    // Evaluates an expression and returns its text form.
    QString Evaluate(const QString& expression);

    // The built-in library text.
    static QString DefaultLibraryText();

    script::ScriptEngine& engine() { return engine_; }

private:
    class Host;
    QString evaluate(const QString& expression, const QString& context);
    bool addText(const QString& text, const QString& origin);

    UserPrompts& prompts_;
    std::unique_ptr<Host> host_;
    script::ScriptEngine engine_;
    IniReader read_;
    IniWriter write_;
    QString source_;
    QString text_;
};

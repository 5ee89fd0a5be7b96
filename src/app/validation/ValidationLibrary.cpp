/*
 * Builds the order import's rule evaluator on a script engine. Load feeds it texts in a fixed
 * order: the built-in library, then IMPORT.DAT, then VALID.CODE. ReadImportSetting supplies each
 * rule, filling in and writing back a default when the setting is blank. ApplyRuleText calls the
 * script's valid function directly with the kind, the value and the rule. Host sits between the
 * engine and the user. It normally forwards the script's message boxes to the prompts, but during
 * a rule run with RuleReports::Throw it collects them so they become a RuleNotEvaluated. Script
 * errors from every evaluation path are rethrown as KestrovaError with a context naming what
 * failed.
 */
#include "app/validation/ValidationLibrary.h"

#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextDecoding.h"
#include "platform/core/TextLines.h"
#include "platform/core/UserPrompts.h"

#include <QFile>
#include <QScopeGuard>

// Q_INIT_RESOURCE has to be called outside any namespace, so it sits in this plain static
// function. Running it before the resource is opened makes sure the ":/validation/..." path is
// registered.
static void initLibraryResource()
{
    Q_INIT_RESOURCE(default_library);
}

// Shows the library's message boxes through the program's prompts.
class ValidationLibrary::Host final : public script::ScriptHost
{
public:
    explicit Host(UserPrompts& prompts) : prompts_(prompts) {}
    // While capturing, the prompt is recorded and the script carries on as if OK had been pressed,
    // so nothing reaches the user.
    int MessageBox(const QString& prompt, int buttons, const QString& title) override
    {
        if (capturing_) {
            captured_ << prompt;
            return 1; // OK
        }
        return prompts_.ScriptMessageBox(prompt, buttons, title);
    }
    // While a rule runs, the library's message boxes are its reports of a
    // rule it could not evaluate: they are kept, not shown.
    void capture(bool on)
    {
        capturing_ = on;
        captured_.clear();
    }
    const QStringList& captured() const { return captured_; }
    std::optional<QString> InputText(const QString& prompt, const QString& title,
                                     const QString& initial) override
    {
        return prompts_.InputBox(title, prompt, initial);
    }

private:
    UserPrompts& prompts_;
    bool capturing_ = false;
    QStringList captured_;
};

// host_ is declared before engine_, so it already exists when engine_ receives host_.get().
// Reordering those members would hand the engine a null host.
ValidationLibrary::ValidationLibrary(UserPrompts& prompts)
    : prompts_(prompts), host_(std::make_unique<Host>(prompts)), engine_(host_.get())
{}

// Defined here, where Host is a complete type, because unique_ptr<Host> can only delete a complete
// type. Members are destroyed in reverse order, so engine_ is gone before host_.
ValidationLibrary::~ValidationLibrary() = default;

void ValidationLibrary::SetImportIni(IniReader read, IniWriter write)
{
    read_ = std::move(read);
    write_ = std::move(write);
}

QString ValidationLibrary::DefaultLibraryText()
{
    initLibraryResource();
    QFile file(QStringLiteral(":/validation/default_library.vbs"));
    if (!file.open(QIODevice::ReadOnly))
        throw KestrovaError(QStringLiteral("The built-in validation library is missing"));
    return QString::fromUtf8(file.readAll());
}

// source_ and text_ change only when AddCode succeeds. A text that fails to compile is reported
// and returns false, and whatever was added before stays in force.
bool ValidationLibrary::addText(const QString& text, const QString& origin)
{
    try {
        engine_.AddCode(text);
        source_ = origin;
        text_ = text;
        return true;
    } catch (const script::ScriptError& e) {
        prompts_.ShowError(
            QStringLiteral("The validation library %1 cannot be used: %2").arg(origin, e.text()));
        return false;
    }
}

void ValidationLibrary::Load(const QString& exeDir, const QString& validCodeText, bool writeMissing)
{
    const QString builtIn = DefaultLibraryText();
    addText(builtIn, QStringLiteral("built-in"));

    // exeDir is joined without adding a separator, so it must already end with one.
    const QString datPath = resolveCaseInsensitive(exeDir + QStringLiteral("IMPORT.DAT"));
    QFile dat(datPath);
    if (dat.exists()) {
        if (dat.open(QIODevice::ReadOnly))
            addText(decodeText(dat.readAll()).text, QStringLiteral("IMPORT.DAT"));
        else
            prompts_.ShowError(
                QStringLiteral("IMPORT.DAT cannot be read: %1").arg(dat.errorString()));
    } else if (writeMissing) {
        // the shipped library, ready for the site to edit
        try {
            // The file is only written as a copy. The text in force is still the built-in one, and
            // a write failure is shown rather than thrown, so Load goes on to VALID.CODE.
            writeCrLfFile(datPath, splitLines(builtIn));
        } catch (const KestrovaError& e) {
            prompts_.ShowError(e.text());
        }
    }

    // A VALID.CODE holding only whitespace is skipped, leaving IMPORT.DAT or the built-in text in
    // force.
    if (!validCodeText.trimmed().isEmpty())
        addText(validCodeText, QStringLiteral("VALID.CODE"));
}

// An empty result counts the same as a missing key or no reader. That means a key deliberately set
// empty is overwritten with the default whenever a writer is present.
QString ValidationLibrary::ReadImportSetting(const QString& section, const QString& key,
                                             const QString& defaultText)
{
    const QString text = read_ ? read_(section, key) : QString();
    if (!text.isEmpty())
        return text;
    if (write_)
        write_(section, key, defaultText);
    return defaultText;
}

QString ValidationLibrary::BuildValidCall(QChar kind, const QString& rule)
{
    // For example, kind 'S' and rule ` x="A" ` give valid("s","%s","x='A'"). Trimming happens
    // first, then double quotes become single quotes so they cannot end the literal.
    QString converted = rule.trimmed();
    converted.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QStringLiteral("valid(\"") + kind.toLower() + QStringLiteral("\",\"%s\",\"") +
           converted + QStringLiteral("\")");
}

QString ValidationLibrary::FillTemplate(const QString& expressionTemplate, const QString& value)
{
    QString literal;
    literal.reserve(value.size() + 8);
    // For example, the value He said "hi" followed by a line feed becomes He said ""hi""" & vbLf &
    // ", so CheckName("%s") turns into CheckName("He said ""hi""" & vbLf & "").
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            literal += QStringLiteral("\"\"");
        else if (c == QLatin1Char('\r'))
            literal += QStringLiteral("\" & vbCr & \"");
        else if (c == QLatin1Char('\n'))
            literal += QStringLiteral("\" & vbLf & \"");
        else
            literal += c;
    }
    // only the first "%s" is the value's place: a rule may hold "%" itself
    const qsizetype at = expressionTemplate.indexOf(QStringLiteral("%s"));
    // When the template has no "%s", it is returned unchanged and the value is dropped.
    if (at < 0)
        return expressionTemplate;
    // The +2 skips both characters of "%s". Any later "%s" is left as written.
    return expressionTemplate.left(at) + literal + expressionTemplate.mid(at + 2);
}

// context, when given, prefixes the message so the error names the template. Evaluate passes an
// empty context, which leaves just the script error.
QString ValidationLibrary::evaluate(const QString& expression, const QString& context)
{
    try {
        return script::ScriptEngine::ToText(engine_.Eval(expression));
    } catch (const script::ScriptError& e) {
        const QString text = QStringLiteral("Script error %1: %2").arg(e.number()).arg(e.text());
        throw KestrovaError(context.isEmpty() ? text : context + QStringLiteral(": ") + text);
    }
}

QString ValidationLibrary::ApplyRule(const QString& section, const QString& key,
                                     const QString& defaultRule, QChar kind, const QString& value)
{
    return ApplyRuleText(key, kind, ReadImportSetting(section, key, defaultRule), value);
}

QString ValidationLibrary::ApplyRuleText(const QString& key, QChar kind, const QString& rule,
                                         const QString& value, RuleReports reports)
{
    // The expression valid("k","value","rule") holds three string literals
    // (the value with its quotes doubled, the rule with its quotes turned
    // into single quotes), so evaluating it is calling valid with those
    // three texts; the call is made directly to spare parsing a new text
    // for every value.
    QString converted = rule.trimmed();
    // This is the same conversion BuildValidCall makes, so the direct call and an evaluated
    // template give valid the same third argument.
    converted.replace(QLatin1Char('"'), QLatin1Char('\''));
    std::vector<script::Variant> args{script::Variant(QString(kind.toLower())),
                                      script::Variant(value), script::Variant(converted)};
    // Message boxes are held back only in Throw mode; in Show mode they reach the user during the
    // run. The guard turns capturing off on every exit path, including the throws below.
    host_->capture(reports == RuleReports::Throw);
    const auto shown = qScopeGuard([this] { host_->capture(false); });
    try {
        const QString result =
            script::ScriptEngine::ToText(engine_.Run(QStringLiteral("valid"), args));
        // Run can return normally even when the library reported that it could not evaluate the
        // rule. Any captured report therefore discards the result. The reports are joined with
        // spaces and simplified so line breaks collapse into one line.
        if (!host_->captured().isEmpty())
            throw RuleNotEvaluated(
                QStringLiteral("Validation rule %1 (%2) cannot be evaluated: %3")
                    .arg(key, rule, host_->captured().join(QLatin1Char(' ')).simplified()));
        return result;
    } catch (const script::ScriptError& e) {
        throw KestrovaError(QStringLiteral("Validation rule %1 (%2): Script error %3: %4")
                                .arg(key, rule)
                                .arg(e.number())
                                .arg(e.text()));
    }
}

// The template itself is the context, so a failure names the expression with "%s" still in place.
QString ValidationLibrary::EvaluateTemplate(const QString& expressionTemplate, const QString& value)
{
    return evaluate(FillTemplate(expressionTemplate, value), expressionTemplate);
}

QString ValidationLibrary::Evaluate(const QString& expression)
{
    return evaluate(expression, QString());
}

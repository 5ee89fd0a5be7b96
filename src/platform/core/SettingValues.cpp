/*
 * Turns setting texts into numbers. WholeNumber and DecimalNumber trim the text before parsing,
 * and DecimalNumber uses the C locale so the separator is '.' whatever the system locale. The
 * Require variants turn a failed parse into a KestrovaError.
 */
#include "platform/core/SettingValues.h"

#include "platform/core/Error.h"

#include <QLocale>

std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    // An empty text or one out of int range fails the parse, so it gives nothing rather than zero.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int WholeNumberOr(const QString& text, int fallback)
{
    return WholeNumber(text).value_or(fallback);
}

std::optional<double> DecimalNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int RequireWholeNumber(const QString& setting, const QString& text)
{
    if (const std::optional<int> value = WholeNumber(text))
        return *value;
    throw KestrovaError(
        QStringLiteral("'%1' is not a valid integer value (%2).").arg(text, setting));
}

double RequireDecimalNumber(const QString& setting, const QString& text)
{
    if (const std::optional<double> value = DecimalNumber(text))
        return *value;
    throw KestrovaError(
        QStringLiteral("'%1' is not a valid floating point value (%2).").arg(text, setting));
}

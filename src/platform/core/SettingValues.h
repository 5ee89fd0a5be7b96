#pragma once

#include <QString>
#include <optional>

// Settings are kept as text (configuration keys, INI files, the boxes of the
// settings windows). Flags are "T" and "F", and only "T" counts as true;
// numbers are decimal text with "." as the decimal separator.

inline QString FlagText(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

inline bool IsFlagSet(const QString& value)
{
    return value == QLatin1String("T");
}

// A whole number, blanks around it allowed; nothing when the text is not one.
std::optional<int> WholeNumber(const QString& text);
// The same with a value for texts that are not whole numbers.
int WholeNumberOr(const QString& text, int fallback);
// A decimal number ("2.25", "20", "-1.5e2"), blanks around it allowed.
std::optional<double> DecimalNumber(const QString& text);

// A setting that must be a number: KestrovaError naming the text and the
// setting when it is not.
int RequireWholeNumber(const QString& setting, const QString& text);
double RequireDecimalNumber(const QString& setting, const QString& text);

#pragma once

#include "script/Variant.h"

#include <QString>
#include <QStringView>
#include <cstdint>

// Conversions between the subtypes, with the language's rules: strings
// that read as numbers take part in arithmetic, Empty counts as 0 or "",
// Null is refused by conversions (Invalid use of Null), and whole-number
// conversions round half to even and fail with Overflow out of range.
namespace script {

// The longest string the engine builds (characters); longer results fail
// with "Out of memory" instead of exhausting the process.
constexpr qsizetype MaxStringLength = 16 * 1024 * 1024;
// The most elements one array may hold.
constexpr std::int64_t MaxArrayElements = 1024 * 1024;

// Reads a number in the fixed regional form: blanks around it, a sign, "$",
// "," between digits, "." as decimal point, an exponent, or &H / &O forms.
bool parseNumber(QStringView text, double& out);

double toDouble(const Variant& v);         // CDbl
std::int32_t toLong(const Variant& v);     // CLng
std::int32_t toInteger(const Variant& v);  // CInt
std::int32_t toByte(const Variant& v);     // CByte
std::int64_t toCurrency(const Variant& v); // CCur, scaled by 10000
bool toBoolean(const Variant& v);          // CBool
double toDate(const Variant& v);           // CDate
QString toText(const Variant& v);          // CStr
// The condition of If, While, Until: Null and Empty count as false.
bool isTrue(const Variant& v);
// Whether CDbl would succeed.
bool isNumericValue(const Variant& v);
// Whether CDate would succeed on a value that is not numeric.
bool isDateValue(const Variant& v);

// Half-to-even rounding to a whole number, as CLng and Round do.
double roundEven(double d);
std::int32_t longFromDouble(double d); // Overflow outside the Long range

// Number texts in the regional form: up to 15 significant digits, an
// exponent for very large or small numbers ("1E+20", "1.5E-05").
QString doubleText(double d);
QString singleText(double d);
QString currencyText(std::int64_t scaled);

// Checks a string length against MaxStringLength (Out of memory).
void checkLength(qsizetype length);

// A value's subtype name as TypeName gives it ("Long", "String", "Variant()").
QString typeName(const Variant& v);

} // namespace script

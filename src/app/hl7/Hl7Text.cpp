/*
 * Trims, upper-cases and compares texts by the blank and ASCII-case rules of the HL7 parser, and
 * writes numbers through TextWriter's one decimal writer.
 */
#include "app/hl7/Hl7Text.h"

#include "app/hl7/TextWriter.h"

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankChar(text[begin]))
        ++begin;
    while (end > begin && isBlankChar(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString asciiUpper(QStringView text)
{
    // Only ASCII letters are folded, so the length stays the same and every uninitialized
    // character is written in the loop below.
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiUpper(text[i].unicode());
    return result;
}

bool equalsIgnoreCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // from the end: keys of one section differ in their last characters
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && asciiUpper(x) != asciiUpper(y))
            return false;
    }
    return true;
}

// Twenty-four characters hold the at most 20 digits that TextWriter::number writes for a
// non-negative qsizetype.
void appendNumber(QString& out, qsizetype number)
{
    QChar buffer[24];
    out.append(buffer, TextWriter::number(buffer, number) - buffer);
}

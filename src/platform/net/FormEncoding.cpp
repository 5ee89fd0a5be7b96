/*
 * Turns form fields into a form-encoded body and back. formBody runs each name and value through
 * formEncode, which converts the text to UTF-8 and percent-escapes it byte by byte using
 * mustEscape. formDecode splits a body on "&" and on the first "=" of each pair, and decodePart
 * undoes "+" and "%XX" before the bytes are read as UTF-8.
 */
#include "platform/net/FormEncoding.h"

namespace {
bool mustEscape(unsigned char c)
{
    // Every byte of a multi-byte UTF-8 sequence is 128 or above, so each non-ASCII character is
    // escaped whole: "é" (C3 A9) becomes "%C3%A9".
    if (c >= 128)
        return true;
    switch (c) {
    case '+':
    case '&':
    case '*':
    case '%':
    case '<':
    case '>':
    case '#':
    case '{':
    case '}':
    case '|':
    case '\\':
    case '^':
    case '~':
    case '[':
    case ']':
    case '\'':
    case '?':
    case '!':
    case '=':
    case '/':
    case ':':
    case '$':
    case '"':
        return true;
    default:
        return false;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a non-hex character, and decodePart then copies the "%" as it stands.
    return -1;
}

QByteArray decodePart(const QByteArray& part)
{
    QByteArray out;
    out.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        // A "+" is turned into a blank before escapes are read, so an encoded "%2B" still comes
        // back as "+".
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 &&
                   hexValue(part[i + 2]) >= 0) {
            out += char(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

QByteArray formEncode(const QString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if (mustEscape(c)) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray formBody(const QList<FormField>& fields)
{
    QByteArray body;
    for (const FormField& f : fields) {
        // Every field adds at least "=", so after the first field the body is never empty and a
        // "&" goes before each later field, even when names and values are empty.
        if (!body.isEmpty())
            body += '&';
        body += formEncode(f.name);
        body += '=';
        body += formEncode(f.value);
    }
    return body;
}

QList<FormField> formDecode(const QByteArray& body)
{
    QList<FormField> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray& pair : body.split('&')) {
        // Only the first "=" splits: "a=b=c" gives name "a" and value "b=c". A pair with no "=",
        // or an empty pair from "&&", gives an empty value.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.append({QString::fromUtf8(decodePart(name)), QString::fromUtf8(decodePart(value))});
    }
    return fields;
}

#pragma once

#include <QByteArray>
#include <QString>

// Text files from outside the program (order files, INI files, the
// validation library, the parse file) are 8-bit text. A file that is valid
// UTF-8 (plain ASCII included) is read as UTF-8, without a leading
// byte-order mark; any other file is read as Latin-1, which maps every byte
// to one character and writes back to the same bytes.
enum class TextEncoding
{
    Utf8,
    Latin1,
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

DecodedText decodeText(const QByteArray& bytes);
QByteArray encodeText(const QString& text, TextEncoding encoding);

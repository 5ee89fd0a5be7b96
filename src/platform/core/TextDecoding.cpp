/*
 * Tries a stateless UTF-8 decode of all the bytes and falls back to Latin-1 on any error; the
 * encoding found lets encodeText write the text back the same way.
 */
#include "platform/core/TextDecoding.h"

#include <QStringDecoder>

DecodedText decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), TextEncoding::Utf8};
    return {QString::fromLatin1(bytes), TextEncoding::Latin1};
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    return encoding == TextEncoding::Latin1 ? text.toLatin1() : text.toUtf8();
}

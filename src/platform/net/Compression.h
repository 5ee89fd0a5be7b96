#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// gzip (RFC 1952) through zlib.

// The most a reply of the laboratory may unpack to. Its largest result sets
// (the whole catalogue) are a few megabytes; a reply that would unpack to
// more is damaged or hostile (a few kilobytes of gzip can unpack to
// gigabytes) and is refused before it exhausts the workstation's memory.
constexpr qsizetype MaxReplyBytes = qsizetype(64) << 20;

// Level 9 is the best compression (uploads); lower levels are faster.
QByteArray gzipCompress(const QByteArray& data, int level = 9);

// What unpacking gave: the bytes, or why there are none.
struct Unpacked
{
    std::optional<QByteArray> bytes;
    QString error; // for logs and messages; empty when bytes holds the data
};
// The unpacked bytes of a complete gzip stream (concatenated members count
// as one stream) that unpacks to at most `limit` bytes.
Unpacked gzipDecompress(const QByteArray& data, qsizetype limit = MaxReplyBytes);

// The packed form of a text for upload: its UTF-8 bytes gzip-compressed at
// the best level, then Base64 (RFC 4648, "=" padding) on one line.
QString EncodePayload(const QString& text);
// The reverse, for the receiving side; nothing when it is not such a text
// or it unpacks to more than `limit` bytes.
std::optional<QString> DecodePayload(const QString& packed, qsizetype limit = MaxReplyBytes);

// A size in the words of the messages: "64 MB".
QString sizeText(qsizetype bytes);

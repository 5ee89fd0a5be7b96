#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// gzip (RFC 1952) through zlib.
// Level 9 is the best compression (uploads); lower levels are faster.
QByteArray gzipCompress(const QByteArray& data, int level = 9);
// The unpacked bytes, or nothing when the data is not a complete gzip stream.
std::optional<QByteArray> gzipDecompress(const QByteArray& data);

// The packed form of a text for upload: its UTF-8 bytes gzip-compressed at
// the best level, then Base64 (RFC 4648, "=" padding) on one line.
QString EncodePayload(const QString& text);
// The reverse, for the receiving side; nothing when it is not such a text.
std::optional<QString> DecodePayload(const QString& packed);

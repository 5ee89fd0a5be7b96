/*
 * Packs and unpacks gzip in memory through zlib, and adds a Base64 text form for payloads.
 * gzipCompress deflates in one call into a buffer sized beforehand. gzipDecompress inflates in 64
 * KiB steps, checks each step against the limit before keeping it, and joins concatenated members.
 * DecodePayload reduces any failure to an empty optional.
 */
#include "platform/net/Compression.h"

#include <zlib.h>

QByteArray gzipCompress(const QByteArray& data, int level)
{
    z_stream zs{};
    // windowBits 15 + 16 asks zlib for a gzip header and trailer.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // The buffer is sized up front because deflate is called only once with Z_FINISH. If the
    // output did not fit, rc would not be Z_STREAM_END and the result would be empty.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size())) + 32));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const auto produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(produced);
    return out;
}

Unpacked gzipDecompress(const QByteArray& data, qsizetype limit)
{
    // 18 bytes is the size of a gzip header and trailer alone, and the first two bytes must be the
    // gzip signature.
    if (data.size() < 18 || uchar(data[0]) != 0x1f || uchar(data[1]) != 0x8b)
        return {std::nullopt, QStringLiteral("the data is not gzip")};
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return {std::nullopt, QStringLiteral("the gzip reader could not start")};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[65536];
    int rc = Z_OK;
    bool tooLarge = false;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        const auto produced = qsizetype(sizeof buffer - zs.avail_out);
        // The step is checked before it is appended. With a limit of 64 MB and 64 MB minus 1000
        // bytes already kept, a full 65536-byte step is refused.
        if (produced > limit - out.size()) {
            tooLarge = true;
            break;
        }
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(buffer, produced);
        // Concatenated gzip members are one stream (RFC 1952).
        if (rc == Z_STREAM_END && zs.avail_in > 0) {
            if (inflateReset(&zs) != Z_OK)
                break;
            rc = Z_OK;
        }
        // All input used, room still left and no stream end yet means the data stopped mid-stream.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // input ended inside the stream
            break;
        }
    }
    inflateEnd(&zs);
    if (tooLarge)
        return {std::nullopt,
                QStringLiteral("the data unpacks to more than %1").arg(sizeText(limit))};
    if (rc != Z_STREAM_END)
        return {std::nullopt, QStringLiteral("the gzip data is damaged or cut short")};
    return {std::move(out), QString()};
}

QString EncodePayload(const QString& text)
{
    return QString::fromLatin1(gzipCompress(text.toUtf8()).toBase64());
}

std::optional<QString> DecodePayload(const QString& packed, qsizetype limit)
{
    const auto decoded = QByteArray::fromBase64Encoding(packed.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const Unpacked plain = gzipDecompress(*decoded, limit);
    if (!plain.bytes)
        return std::nullopt;
    return QString::fromUtf8(*plain.bytes);
}

QString sizeText(qsizetype bytes)
{
    // Only whole megabytes print as MB: 64 << 20 gives "64 MB", while 1500000 gives "1500000
    // bytes".
    if (bytes >= (qsizetype(1) << 20) && bytes % (qsizetype(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QStringLiteral("%1 bytes").arg(bytes);
}

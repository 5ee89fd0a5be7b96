/*
 * Checks the payload codec: EncodePayload turns text into gzip at best compression, then into
 * Base64 on one line, and DecodePayload reverses both steps. gzipDecompress reports failure
 * through an Unpacked whose bytes are empty and whose error says why. Concatenated members are
 * read as one stream, and the unpacked size limit (64 MB when none is given) counts all members
 * together.
 */
#include "platform/net/Compression.h"

#include <gtest/gtest.h>

TEST(Compression, PayloadIsGzipThenBase64OnOneLine)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("<z:row LABID='%1' PATNAME='DOE, JANE' />\r\n").arg(i);
    const QString packed = EncodePayload(text);
    EXPECT_FALSE(packed.contains(QLatin1Char('\n')));
    EXPECT_FALSE(packed.contains(QLatin1Char('\r')));
    const QByteArray gz = QByteArray::fromBase64(packed.toLatin1());
    // 18 bytes is the smallest gzip member: a 10-byte header plus an 8-byte trailer.
    ASSERT_GE(gz.size(), 18);
    EXPECT_EQ(uchar(gz[0]), 0x1f);
    EXPECT_EQ(uchar(gz[1]), 0x8b);
    EXPECT_EQ(uchar(gz[8]), 2) << "best compression is marked in the gzip header";
    // 400 near-identical lines must shrink below a tenth of their character count.
    EXPECT_LT(gz.size(), text.size() / 10);
    EXPECT_EQ(DecodePayload(packed), text);
}

TEST(Compression, BrokenStreamsAreRefused)
{
    const QByteArray good = gzipCompress("hello hello hello");
    // The cases are empty input, text without the gzip magic, a stream missing part of its
    // trailer, and a valid magic followed by garbage.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("plain text, not gzip"),
        good.left(good.size() - 5), // cut short
        QByteArray("\x1f\x8b") + QByteArray(30, 'x'),
    };
    for (const QByteArray& c : cases) {
        const Unpacked u = gzipDecompress(c);
        EXPECT_FALSE(u.bytes.has_value()) << c.toHex().constData();
        EXPECT_FALSE(u.error.isEmpty());
    }
    EXPECT_EQ(gzipDecompress(good).bytes, QByteArray("hello hello hello"));
    // Compressed empty input unpacks to empty bytes, while raw empty input is refused.
    EXPECT_EQ(gzipDecompress(gzipCompress(QByteArray())).bytes, QByteArray());
    EXPECT_EQ(gzipDecompress(good + good).bytes, QByteArray("hello hello hellohello hello hello"))
        << "concatenated members are one stream";
    EXPECT_FALSE(DecodePayload(QStringLiteral("not base64 !!")).has_value());
}

TEST(Compression, ADecompressionBombIsRefusedAtTheLimit)
{
    // 80 members of 1 MB of zeros each: some 80 KB that unpack to 80 MB
    const QByteArray bomb = gzipCompress(QByteArray(1 << 20, '\0')).repeated(80);
    // The packed bomb stays under 100 KB, so the refusal comes from the unpacked size and not the
    // input size.
    ASSERT_LT(bomb.size(), 100 << 10);
    const Unpacked u = gzipDecompress(bomb);
    EXPECT_FALSE(u.bytes.has_value());
    EXPECT_EQ(u.error, QStringLiteral("the data unpacks to more than 64 MB"));
    EXPECT_FALSE(DecodePayload(QString::fromLatin1(bomb.toBase64())).has_value());

    // the limit itself is allowed, one byte more is not
    const QByteArray exact = gzipCompress(QByteArray(1000, 'x'));
    EXPECT_EQ(gzipDecompress(exact, 1000).bytes, QByteArray(1000, 'x'));
    EXPECT_EQ(gzipDecompress(exact, 999).error,
              QStringLiteral("the data unpacks to more than 999 bytes"));
    // 100 + 1000 = 1100 unpacked bytes exceed 1050, although each member alone is under the limit.
    EXPECT_EQ(gzipDecompress(gzipCompress(QByteArray(100, 'y')) + exact, 1050).bytes, std::nullopt)
        << "the members of one stream count together";
}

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
    ASSERT_GE(gz.size(), 18);
    EXPECT_EQ(uchar(gz[0]), 0x1f);
    EXPECT_EQ(uchar(gz[1]), 0x8b);
    EXPECT_EQ(uchar(gz[8]), 2) << "best compression is marked in the gzip header";
    EXPECT_LT(gz.size(), text.size() / 10);
    EXPECT_EQ(DecodePayload(packed), text);
}

TEST(Compression, BrokenStreamsAreRefused)
{
    const QByteArray good = gzipCompress("hello hello hello");
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("plain text, not gzip"),
        good.left(good.size() - 5), // cut short
        QByteArray("\x1f\x8b") + QByteArray(30, 'x'),
    };
    for (const QByteArray& c : cases)
        EXPECT_FALSE(gzipDecompress(c).has_value()) << c.toHex().constData();
    EXPECT_EQ(gzipDecompress(good), QByteArray("hello hello hello"));
    EXPECT_EQ(gzipDecompress(gzipCompress(QByteArray())), QByteArray());
    EXPECT_FALSE(DecodePayload(QStringLiteral("not base64 !!")).has_value());
}

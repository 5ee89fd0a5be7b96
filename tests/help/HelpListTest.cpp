/*
 * Checks how a help list text becomes numbered entries, and how a fetched help document is classed
 * from its content type or, failing that, from its first bytes. Each case table runs in a loop
 * that labels any failure with its input.
 */
#include "help/HelpList.h"

#include "help/HelpDocuments.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {
// Flattens each entry into number:caption>address, so a whole list can be compared with one
// EXPECT_EQ.
QStringList shown(const QList<HelpEntry>& entries)
{
    QStringList out;
    for (const HelpEntry& e : entries)
        out << QStringLiteral("%1:%2>%3").arg(e.number).arg(e.caption, e.address);
    return out;
}
} // namespace

TEST(HelpList, EntriesAreLookedUpByNumberUpToTheLineCount)
{
    // Numbers are looked up from 1 up to the count of lines. With two lines, entry 3 is never
    // reached, and with three lines it is. The order in the text does not matter, an entry without
    // a bar uses its caption as its address, only the first bar splits, an empty value is skipped,
    // and a repeated number keeps its first line.
    const struct
    {
        const char* text;
        QStringList entries;
    } cases[] = {
        {"1=Guide|A\r\n2=Prices|B", {QStringLiteral("1:Guide>A"), QStringLiteral("2:Prices>B")}},
        {"1=Guide|A\r\n3=Forms|C", {QStringLiteral("1:Guide>A")}},
        {"1=Guide|A\r\n3=Forms|C\r\n4=Fees|D",
         {QStringLiteral("1:Guide>A"), QStringLiteral("3:Forms>C")}},
        {"1=Guide", {QStringLiteral("1:Guide>Guide")}},
        {"2=Second|b\n1=First|a\n", {QStringLiteral("1:First>a"), QStringLiteral("2:Second>b")}},
        {"1=Guide|https://x/a?b=c|d", {QStringLiteral("1:Guide>https://x/a?b=c|d")}},
        {"1=\r\n2=Two|t", {QStringLiteral("2:Two>t")}},
        {"1=One|a\r\n1=Again|b", {QStringLiteral("1:One>a")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(ReadHelpList(QString::fromLatin1(c.text))), c.entries) << c.text;
}

TEST(HelpDocuments, TheKindComesFromTheTypeElseFromTheFirstBytes)
{
    // A real PNG is encoded in memory, so the byte check sees genuine image data.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&png, "PNG");
    const QByteArray html = "<!DOCTYPE html><html><body>x</body></html>";
    // A specific type decides the kind alone. An empty or generic octet-stream type falls back to
    // the body.
    const struct
    {
        const char* type;
        QByteArray body;
        HelpDocumentKind kind;
    } cases[] = {
        {"text/html; charset=utf-8", "anything", HelpDocumentKind::Page},
        {"application/xhtml+xml", html, HelpDocumentKind::Page},
        {"text/plain", "notes", HelpDocumentKind::Text},
        {"image/png", png.data(), HelpDocumentKind::Image},
        {"image/x-unknown-picture", "?", HelpDocumentKind::Elsewhere},
        {"application/pdf", "%PDF-1.4", HelpDocumentKind::Elsewhere},
        {"application/vnd.ms-excel", "x", HelpDocumentKind::Elsewhere},
        {"", "%PDF-1.4 ...", HelpDocumentKind::Elsewhere},
        {"", "\xEF\xBB\xBF  <html><body>x</body></html>", HelpDocumentKind::Page},
        {"application/octet-stream", html, HelpDocumentKind::Page},
        {"", png.data(), HelpDocumentKind::Image},
        {"", "PK\x03\x04 a zip file", HelpDocumentKind::Elsewhere},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpDocumentKindOf(QString::fromLatin1(c.type), c.body), c.kind) << c.type;
}

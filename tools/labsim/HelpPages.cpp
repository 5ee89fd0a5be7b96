/*
 * Builds the public help documents in memory on every request and wraps each in a reply with its
 * content type: an HTML guide, a PNG drawn with QPainter, and a minimal PDF assembled byte by
 * byte. The guide refers to the other two by the same relative names that document() matches, so a
 * browser that opened help/ordering.html fetches them through the same lookup. helpList gives the
 * two entries published to clients.
 */
#include "HelpPages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
// The status stays at the reply's default of 200; only the Content-Type header is set.
HttpReply reply(const char* type, const QByteArray& body)
{
    HttpReply r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(type)));
    r.body = body;
    return r;
}

QByteArray guide()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ordering guide</title>"
        "</head>\n<body>\n<h1>Ordering guide</h1>\n"
        "<p>Enter each patient on the <b>Demographics</b> page, then pick the procedures by "
        "code, from the catalogue or from the frequent list.</p>\n"
        "<p><img src=\"images/tubes.png\" alt=\"Specimen tubes\" width=\"240\" "
        "height=\"120\"></p>\n"
        "<p>Label every tube before it leaves the room. Send the day's list with "
        "<b>Send Final List</b>; the list is cleared only when the laboratory confirms it.</p>\n"
        "<p>See also <a href=\"specimen-handling.pdf\">Specimen handling (PDF)</a>.</p>\n"
        "</body></html>\n");
}

// Three specimen tubes with coloured caps.
QByteArray tubes()
{
    // The 240 by 120 size matches the width and height in the guide's img tag.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor caps[] = {QColor(200, 40, 40), QColor(120, 60, 160), QColor(40, 140, 70)};
    // Tubes sit at x = 40, 110 and 180. Each cap is 6 pixels wider than its tube and overlaps the
    // tube's top by 2 pixels (cap from y 14 to 32, tube from 30).
    for (int i = 0; i < 3; ++i) {
        const int x = 40 + i * 70;
        p.setPen(QPen(Qt::darkGray, 2));
        p.setBrush(QColor(235, 240, 248));
        p.drawRoundedRect(x, 30, 30, 80, 12, 12);
        p.setBrush(caps[i]);
        p.drawRect(x - 3, 14, 36, 18);
    }
    p.end();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return out.data();
}

// A one-page PDF with a title and a few lines in a standard font.
QByteArray specimenHandling()
{
    const QByteArray text = "BT /F1 20 Tf 72 760 Td (Specimen handling) Tj ET\n"
                            "BT /F1 12 Tf 72 720 Td (Keep serum tubes upright for 30 minutes.) Tj "
                            "0 -18 Td (Refrigerate urine within one hour.) Tj "
                            "0 -18 Td (Protect bilirubin samples from light.) Tj ET\n";
    // Five objects refer to each other by number: catalog, page tree, page, content stream, font.
    // Each object's position in the array is its object number minus one. The stream's /Length is
    // the exact byte count of the content text.
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Each object's byte offset is recorded before the object is appended, because the
    // cross-reference table must point at the start of its "N 0 obj" line.
    for (int i = 0; i < 5; ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the required free entry, and every entry is exactly 20 bytes. That is why offsets
    // are padded to ten digits and each line ends in a space and a newline.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
} // namespace

// Names are compared exactly, case included, and the requested document is rebuilt on every call.
std::optional<HttpReply> HelpPages::document(const QString& name)
{
    if (name == QLatin1String("ordering.html"))
        return reply("text/html; charset=utf-8", guide());
    if (name == QLatin1String("images/tubes.png"))
        return reply("image/png", tubes());
    if (name == QLatin1String("specimen-handling.pdf"))
        return reply("application/pdf", specimenHandling());
    return std::nullopt;
}

// Both %1 markers take the same base, so the base is expected without a trailing slash; one ending
// in "/" would give a double slash.
QString HelpPages::helpList(const QString& base)
{
    return QStringLiteral("1=Ordering guide|%1/help/ordering.html\r\n"
                          "2=Specimen handling (PDF)|%1/help/specimen-handling.pdf\r\n")
        .arg(base);
}

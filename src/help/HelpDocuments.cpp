#include "help/HelpDocuments.h"

#include "app/Tdm.h"

#include <QBuffer>
#include <QImageReader>

namespace {
bool isPictureType(const QString& mimeType)
{
    return QImageReader::supportedMimeTypes().contains(mimeType.toLatin1());
}

bool isPicture(const QByteArray& body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

// An HTML document begins, after blanks and a byte-order mark, with a tag.
bool looksLikeHtml(const QByteArray& body)
{
    QByteArray start = body.left(512).trimmed();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    start = start.toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           (start.startsWith("<") && start.contains("<body"));
}
} // namespace

HttpClient HelpClient(const TDM& dm)
{
    HttpSettings settings = dm.web2.settings();
    settings.userName.clear();
    settings.password.clear();
    // nothing to guard: a help document may stand at an http address too
    settings.plainHttpAllowed = true;
    // help documents carry no login or data: any https host may serve them
    settings.allowedHosts.reset();
    HttpClient client;
    client.setSettings(settings);
    client.setProxy(dm.web2.proxy());
    return client;
}

HelpDocument FetchHelpDocument(HttpClient& client, const QUrl& url)
{
    HelpDocument doc;
    doc.url = url;
    client.clearRequest();
    const HttpResult reply = client.get(url.toString());
    if (!reply.ok) {
        doc.error = reply.error;
        return doc;
    }
    doc.body = reply.body;
    doc.contentType = reply.contentType;
    doc.kind = HelpDocumentKindOf(reply.contentType, reply.body);
    return doc;
}

HelpDocumentKind HelpDocumentKindOf(const QString& contentType, const QByteArray& body)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml"))
        return HelpDocumentKind::Page;
    if (type == QLatin1String("text/plain"))
        return HelpDocumentKind::Text;
    if (type.startsWith(QLatin1String("image/")))
        return isPictureType(type) ? HelpDocumentKind::Image : HelpDocumentKind::Elsewhere;
    if (!type.isEmpty() && type != QLatin1String("application/octet-stream"))
        return HelpDocumentKind::Elsewhere;
    // no type, or a generic one: the first bytes tell
    if (body.startsWith("%PDF-"))
        return HelpDocumentKind::Elsewhere;
    if (looksLikeHtml(body))
        return HelpDocumentKind::Page;
    if (isPicture(body))
        return HelpDocumentKind::Image;
    return HelpDocumentKind::Elsewhere;
}

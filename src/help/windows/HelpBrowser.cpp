/*
 * Fetches every document through fetch_, decides how to show it by its kind, and keeps the
 * pictures a page needs in pictures_, keyed by absolute address. loadResource answers the
 * document's picture requests from that table, and followLink sends clicked links back into open.
 * address_ is the base against which picture names and links are resolved, so every display path
 * sets it or keeps it together with pictures_.
 */
#include "help/windows/HelpBrowser.h"

#include "platform/core/TextDecoding.h"
#include "platform/net/WebAddress.h"
#include "platform/print/PdfPages.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {
// The picture names of an HTML text, in order, each once.
QStringList pictureNames(const QString& html)
{
    // A throwaway document parses the HTML so the picture names are known before the real page is
    // set.
    QTextDocument scratch;
    scratch.setHtml(html);
    QStringList names;
    for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                names << format.toImageFormat().name();
        }
    }
    return names;
}
} // namespace

HelpBrowser::HelpBrowser(Fetch fetch, OpenElsewhere openElsewhere, QWidget* parent)
    : QTextBrowser(parent), fetch_(std::move(fetch)), openElsewhere_(std::move(openElsewhere))
{
    setObjectName(QStringLiteral("wb"));
    // With links not opened by the base class, every click goes through followLink and so through
    // fetch_.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

void HelpBrowser::navigate(const QString& address)
{
    open(address, false);
}

void HelpBrowser::open(const QString& address, bool fromPage)
{
    // Nothing is fetched for a text that is not a web address; the message replaces what was
    // shown.
    if (!IsWebAddress(address)) {
        showMessage(QStringLiteral("This help document has no web address: %1").arg(address));
        return;
    }
    const QUrl url(address.trimmed());
    const HelpDocument doc = fetch_(url);
    switch (doc.kind) {
    case HelpDocumentKind::Page:
        showPage(doc);
        break;
    case HelpDocumentKind::Text:
        address_ = url;
        pictures_.clear();
        setPlainText(decodeText(doc.body).text);
        break;
    case HelpDocumentKind::Image:
        address_ = url;
        pictures_.clear();
        // The picture is stored under the page's own address, and the img src resolves back to
        // that same key in loadResource.
        pictures_.insert(url, QImage::fromData(doc.body));
        setHtml(QStringLiteral("<img src=\"%1\">").arg(url.toString().toHtmlEscaped()));
        break;
    case HelpDocumentKind::Elsewhere:
        // When no browser takes the document, a PDF is drawn here as a last resort.
        if (openElsewhere_(url.toString())) {
            // a link of a page leaves the page where it is
            if (!fromPage)
                showMessage(
                    QStringLiteral("%1 opens in the desktop's browser.").arg(url.toString()));
        } else if (!showPdf(doc)) {
            showMessage(QStringLiteral("%1 cannot be shown here, and no browser opened it.")
                            .arg(url.toString()));
        }
        break;
    case HelpDocumentKind::Failed:
        showMessage(QStringLiteral("%1 could not be loaded: %2").arg(url.toString(), doc.error));
        break;
    }
}

void HelpBrowser::showPage(const HelpDocument& doc)
{
    const QString html = decodeText(doc.body).text;
    address_ = doc.url;
    pictures_.clear();
    int fetched = 0;
    for (const QString& name : pictureNames(html)) {
        const QUrl at = address_.resolved(QUrl(name));
        if (pictures_.contains(at) || !IsWebAddress(at.toString()) || fetched >= MaxPictures)
            continue;
        // The count includes fetches that bring no picture, so at most MaxPictures requests are
        // made for one page.
        ++fetched;
        const HelpDocument picture = fetch_(at);
        if (picture.kind == HelpDocumentKind::Image)
            pictures_.insert(at, QImage::fromData(picture.body));
    }
    // The HTML is set only after pictures_ is filled, so the pictures are there when the document
    // asks for them.
    setHtml(html);
}

bool HelpBrowser::showPdf(const HelpDocument& doc)
{
    if (!doc.body.startsWith("%PDF-"))
        return false;
    const PdfPages drawn = RenderPdfPages(doc.body);
    if (drawn.pages.isEmpty())
        return false;
    address_ = doc.url;
    pictures_.clear();
    QString html = QStringLiteral("<p style=\"color:#555;\">%1 (shown here: no browser opened "
                                  "it)</p>")
                       .arg(doc.url.toString().toHtmlEscaped());
    for (int i = 0; i < drawn.pages.size(); ++i) {
        // Page names are relative and are resolved against address_ both here and in loadResource,
        // so the keys match.
        const QUrl name(QStringLiteral("pdf-page-%1.png").arg(i + 1));
        pictures_.insert(address_.resolved(name), drawn.pages[i]);
        html += QStringLiteral("<p><img src=\"%1\"></p>").arg(name.toString());
    }
    setHtml(html);
    return true;
}

void HelpBrowser::showMessage(const QString& text)
{
    // address_ stays as it was, so links are still resolved against the last document shown.
    pictures_.clear();
    setHtml(QStringLiteral("<p style=\"color:#555;\">%1</p>").arg(text.toHtmlEscaped()));
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    // Any picture not found, or any resource that is not a picture, yields an empty variant and
    // nothing is drawn.
    const auto found = pictures_.constFind(address_.resolved(name));
    return found == pictures_.constEnd() ? QVariant() : QVariant(*found);
}

void HelpBrowser::followLink(const QUrl& link)
{
    const QUrl target = address_.resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) == address_.adjusted(QUrl::RemoveFragment) &&
        link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    open(target.toString(), true);
}

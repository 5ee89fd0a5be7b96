/*
 * Turns PDF bytes into page pictures with poppler: the document is loaded from a copy of the
 * bytes, and up to maxPages pages are rendered with antialiasing at `dpi` in both directions, each
 * converted to a QImage. A page that cannot be created, or whose pixel format has no match, is
 * skipped. The error text is set when the data is not a PDF, is locked, or yields no picture.
 */
#include "platform/print/PdfPages.h"

#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

namespace {
// Only ARGB32, RGB24 and Gray8 have a QImage match; any other format gives a null image, which the
// caller drops.
QImage toImage(const poppler::image& drawn)
{
    QImage::Format format = QImage::Format_Invalid;
    switch (drawn.format()) {
    case poppler::image::format_argb32:
        format = QImage::Format_ARGB32;
        break;
    case poppler::image::format_rgb24:
        format = QImage::Format_RGB888;
        break;
    case poppler::image::format_gray8:
        format = QImage::Format_Grayscale8;
        break;
    default:
        return {};
    }
    // copied: the drawn image's memory goes away with it
    return QImage(reinterpret_cast<const uchar*>(drawn.const_data()), drawn.width(), drawn.height(),
                  drawn.bytes_per_row(), format)
        .copy();
}
} // namespace

PdfPages RenderPdfPages(const QByteArray& pdf, double dpi, int maxPages)
{
    PdfPages out;
    // The loader takes its data as a vector of char, so the bytes are copied into one.
    std::vector<char> data(pdf.begin(), pdf.end());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
    if (!doc || doc->is_locked()) {
        out.error = doc ? QStringLiteral("the document is locked with a password")
                        : QStringLiteral("the document is not a readable PDF file");
        return out;
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // A maxPages of zero or less draws nothing and ends with the no-page error below.
    const int count = std::min(doc->pages(), maxPages);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        const QImage image = toImage(renderer.render_page(page.get(), dpi, dpi));
        if (!image.isNull())
            out.pages << image;
    }
    if (out.pages.isEmpty())
        out.error = QStringLiteral("no page of the document could be drawn");
    return out;
}

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The pages of a PDF document drawn as pictures, for the program's own
// preview where no desktop program shows the file.
struct PdfPages
{
    QList<QImage> pages; // in order; empty when the document could not be read
    QString error;       // why, when it could not
};

// Draws at most maxPages pages at the resolution given (dots per inch).
PdfPages RenderPdfPages(const QByteArray& pdf, double dpi = 96, int maxPages = 50);

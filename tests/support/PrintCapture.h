#pragma once

#include <QByteArray>
#include <QImage>
#include <QLockFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// The CUPS test rig (scripts/test.d/10-cups.sh): CUPS_SERVER points at a
// private CUPS server whose raw queues deliver every job to a capture
// listener; each job lands as KESTROVA_LABEL_CAPTURE/QUEUE/NNNNNN.job.
//
// A PrintCapture holds the rig's lock while it lives, so that jobs of tests
// running in parallel do not mix, and hands out the jobs that arrived after
// it was made.
class PrintCapture
{
public:
    // Whether the rig is running (else tests skip with rigMissingText()).
    static bool available();
    static QString rigMissingText();
    // The main server and the one without a default printer.
    static QString mainServer();
    static QString noDefaultServer();

    PrintCapture();
    ~PrintCapture();
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    // Waits for the next job of the queue that arrived since this object
    // was made (or since the previous call); empty when none came within
    // the time-out.
    QByteArray nextJob(const QString& queue, int timeoutMs = 20000);
    // The jobs of the queue that arrived since this object was made,
    // without waiting.
    QStringList newJobFiles(const QString& queue) const;

private:
    QStringList jobFiles(const QString& queue) const;

    std::unique_ptr<QLockFile> lock_;
    QMap<QString, QStringList> seen_;
};

// A raw queue on the rig's main server that delivers to the capture of
// LABELS but takes only the first `jobs` jobs: every later one is refused by
// the server ("Quota limit reached"), as a label printer that fails after
// some labels were sent. Made afresh for each object, removed with it.
class FailingLabelQueue
{
public:
    explicit FailingLabelQueue(int jobs);
    ~FailingLabelQueue();
    FailingLabelQueue(const FailingLabelQueue&) = delete;
    FailingLabelQueue& operator=(const FailingLabelQueue&) = delete;

    const QString& name() const { return name_; }

private:
    QString name_;
};

// Barcodes found on an image or a PDF by a real decoder (zxing-cpp), as
// "FORMAT<TAB>TEXT" lines, e.g. "Code39\tABC1234567".
QStringList decodeBarcodes(const QImage& image);
QStringList decodeBarcodesInPdf(const QByteArray& pdf);
// The text of a PDF (pdftotext -layout).
QString pdfText(const QByteArray& pdf);
// The document information of a PDF (pdfinfo).
QString pdfInfo(const QByteArray& pdf);

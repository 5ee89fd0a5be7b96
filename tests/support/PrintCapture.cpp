/*
 * Reads print jobs from the CUPS test rig and decodes their content. The capture folder named by
 * KESTROVA_LABEL_CAPTURE holds one subfolder per queue with one .job file per delivered job.
 * PrintCapture takes the rig lock, waits for both servers to empty their queues, and records the
 * job files already present. From then on nextJob hands out unrecorded files in name order.
 * FailingLabelQueue adds a quota-limited queue through lpadmin and deletes it again. The free
 * functions write an image or PDF into a temporary folder and run an external decoder, pdftotext
 * or pdfinfo on it.
 */
#include "PrintCapture.h"

#include "TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>

namespace {

QString captureDir()
{
    return qEnvironmentVariable("KESTROVA_LABEL_CAPTURE");
}

// Waits up to a minute. A time-out or a nonzero exit comes back as a single "decoder failed:" line
// with the tool's error output instead of throwing. Otherwise the output is split into lines with
// blank ones dropped.
QStringList runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {QStringLiteral("decoder failed: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList decodeFile(const QString& path)
{
    return runTool(QStringLiteral("/usr/bin/python3"),
                   {sourcePath(QStringLiteral("tools/labelcapture/decode_barcodes.py")), path});
}

// The port of a queue's capture listener (the file "ports" of the capture).
QString capturePort(const QString& queue)
{
    // Each line of the file reads "QUEUE PORT". The prefix includes the space, so LABELS never
    // matches a longer queue name. An unreadable file or an unknown queue gives an empty port.
    QFile ports(captureDir() + QStringLiteral("/ports"));
    if (ports.open(QIODevice::ReadOnly))
        for (const QByteArray& line : ports.readAll().split('\n'))
            if (line.startsWith(QByteArray(queue.toUtf8() + ' ')))
                return QString::fromLatin1(line.mid(queue.size() + 1).trimmed());
    return {};
}

void runLpadmin(const QStringList& args)
{
    // Merged channels put lpadmin's error text into the exception message; every command is aimed
    // at the main server with -h.
    QProcess lpadmin;
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"),
                  QStringList{QStringLiteral("-h"), PrintCapture::mainServer()} + args);
    if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0)
        throw std::runtime_error("lpadmin " + args.join(QLatin1Char(' ')).toStdString() + ": " +
                                 lpadmin.readAll().toStdString());
}

// Waits until the server has delivered every job it holds (lpstat -o lists
// none), for at most timeoutMs. Jobs that an earlier test, or this test
// before it made its capture, sent are still on their way to the listener
// while the machine is busy; counting from before they arrive would hand
// them out as this capture's jobs.
void waitUntilDelivered(const QString& server, int timeoutMs)
{
    // No server name means there is nothing to wait for.
    if (server.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("/usr/bin/lpstat"),
                     {QStringLiteral("-h"), server, QStringLiteral("-o")});
        // An lpstat that does not finish ends the wait early. The time-out also ends it silently,
        // so neither case fails the capture.
        if (!lpstat.waitForFinished(30000))
            return;
        if (lpstat.readAllStandardOutput().trimmed().isEmpty())
            return;
        QThread::msleep(50);
    }
}

} // namespace

FailingLabelQueue::FailingLabelQueue(int jobs)
{
    // The process id plus a per-process counter keep names unique across parallel test processes
    // and within one, e.g. Failing_Labels_4242_1, then _2.
    static int made = 0;
    name_ =
        QStringLiteral("Failing_Labels_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // a label job is less than a kilobyte, and the server counts each job
    // as one kilobyte at least: a limit of n kilobytes takes n jobs
    runLpadmin({QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("socket://127.0.0.1:") + capturePort(QStringLiteral("LABELS")),
                QStringLiteral("-o"), QStringLiteral("job-k-limit=%1").arg(jobs),
                QStringLiteral("-o"), QStringLiteral("job-quota-period=86400")});
}

FailingLabelQueue::~FailingLabelQueue()
{
    // Failures are swallowed because a destructor must not throw.
    try {
        runLpadmin({QStringLiteral("-x"), name_});
    } catch (const std::exception&) {
        // the rig's server ends with the run
    }
}

bool PrintCapture::available()
{
    // The rig counts as running only when the capture variable names an existing folder and
    // CUPS_SERVER is set.
    return !captureDir().isEmpty() && QDir(captureDir()).exists() &&
           !qEnvironmentVariable("CUPS_SERVER").isEmpty();
}

QString PrintCapture::rigMissingText()
{
    return QStringLiteral("the CUPS test rig is not running (scripts/test.sh starts it)");
}

QString PrintCapture::mainServer()
{
    return qEnvironmentVariable("CUPS_SERVER");
}

QString PrintCapture::noDefaultServer()
{
    return qEnvironmentVariable("KESTROVA_CUPS_SERVER_NODEFAULT");
}

PrintCapture::PrintCapture()
{
    // The lock lives in the member, so it is held until this object is destroyed; a holder older
    // than two minutes counts as stale.
    lock_ = std::make_unique<QLockFile>(captureDir() + QStringLiteral("/rig.lock"));
    lock_->setStaleLockTime(120000);
    lock_->lock();
    // Both servers are drained before the snapshot below, so that jobs still in flight from
    // earlier land among the recorded ones.
    waitUntilDelivered(mainServer(), 60000);
    waitUntilDelivered(noDefaultServer(), 60000);
    // Every queue folder present now is recorded. A queue folder that appears later has no entry,
    // so all of its files count as new.
    for (const QString& queue : QDir(captureDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        seen_[queue] = jobFiles(queue);
}

PrintCapture::~PrintCapture() = default;

QStringList PrintCapture::jobFiles(const QString& queue) const
{
    return QDir(captureDir() + QLatin1Char('/') + queue)
        .entryList({QStringLiteral("*.job")}, QDir::Files, QDir::Name);
}

QStringList PrintCapture::newJobFiles(const QString& queue) const
{
    QStringList fresh;
    // An unknown queue gives an empty list, so every file in it is fresh.
    const QStringList& old = seen_.value(queue);
    for (const QString& name : jobFiles(queue))
        if (!old.contains(name))
            fresh.append(name);
    return fresh;
}

// Takes the first unseen name in name order (000003.job before 000004.job) and marks it seen
// before reading. An unreadable file therefore returns empty and is not offered again. Polling
// runs every 20 ms, and even a zero time-out looks once.
QByteArray PrintCapture::nextJob(const QString& queue, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        const QStringList fresh = newJobFiles(queue);
        if (!fresh.isEmpty()) {
            seen_[queue].append(fresh.first());
            QFile f(captureDir() + QLatin1Char('/') + queue + QLatin1Char('/') + fresh.first());
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
            return {};
        }
        if (timer.elapsed() > timeoutMs)
            return {};
        QThread::msleep(20);
    }
}

QStringList decodeBarcodes(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.pgm"));
    // The image reaches the decoder as an 8-bit grayscale PGM in a temporary folder that is
    // removed on return.
    image.convertToFormat(QImage::Format_Grayscale8).save(path, "PGM");
    return decodeFile(path);
}

QStringList decodeBarcodesInPdf(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile f(path);
    // An unwritable temporary file gives an empty list instead of running the decoder.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    return decodeFile(path);
}

namespace {
QString pdfTool(const QString& tool, const QByteArray& pdf, QStringList args)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    // "FILE" is replaced inside every argument by the temporary path. For pdftotext, "-" sends the
    // text to standard output; the output lines are joined back without their blank lines.
    args.replaceInStrings(QStringLiteral("FILE"), path);
    return runTool(tool, args).join(QLatin1Char('\n'));
}
} // namespace

QString pdfText(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdftotext"), pdf,
                   {QStringLiteral("-layout"), QStringLiteral("FILE"), QStringLiteral("-")});
}

QString pdfInfo(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdfinfo"), pdf, {QStringLiteral("FILE")});
}

#pragma once

// What the benchmarks report beside their times: the median of the runs,
// the peak memory of the process and the machine's load average; and the
// time of an anchor run as a shell pipeline.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak resident memory of this process so far, in megabytes.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The three load averages of /proc/loadavg and the rest of its line.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().simplified());
}

// Runs the bash pipeline (any failing step fails it); its seconds on the
// wall clock, or a negative figure with the shell's complaint in `error`.
inline double timedPipeline(const QString& script, QByteArray& error)
{
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    const bool ok = shell.waitForFinished(60000) && shell.exitCode() == 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
        error = shell.readAllStandardError();
        return -1;
    }
    return seconds;
}

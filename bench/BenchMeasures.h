#pragma once

// What the benchmarks report beside their times: the median of the runs,
// the peak memory of the process and the machine's load average.
#include <QFile>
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

#include "platform/core/ProcessHardening.h"

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

QString HardenProcess()
{
    QString problems;
    const auto failed = [&problems](const char* what) {
        problems += QStringLiteral("%1: %2; ")
                        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    };
    umask(S_IRWXG | S_IRWXO);
    // No core file at all, whatever the system's core pattern: a zero limit
    // for files, and not dumpable for a core handed to a program.
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        failed("core limit");
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        failed("not dumpable");
    return problems;
}

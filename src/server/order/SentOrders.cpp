#include "server/order/SentOrders.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/ProgramFolder.h"

#include <QFile>
#include <unistd.h>

QString SentOrdersFileName()
{
    return QStringLiteral("SENT_ORDERS.TXT");
}

namespace {
const QString Posted = QStringLiteral("POSTED ");
const QString Cleared = QStringLiteral("CLEARED ");

QString recordPath(const QString& exeDir)
{
    return resolveCaseInsensitive(exeDir + SentOrdersFileName());
}

// Appends one line and syncs the file (and the folder for a new file).
bool appendLine(const QString& exeDir, const QString& line)
{
    const QString path = recordPath(exeDir);
    const bool existed = QFile::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (!existed) {
        try {
            syncFolder(exeDir);
        } catch (const KestrovaError&) {
            return false;
        }
    }
    return true;
}
} // namespace

SentOrderState SentOrderStateOf(const QString& exeDir, const QString& orderId)
{
    QByteArray bytes;
    if (!readRegularFile(recordPath(exeDir), bytes))
        return SentOrderState::Unknown;
    SentOrderState state = SentOrderState::Unknown;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == Posted + orderId && state == SentOrderState::Unknown)
            state = SentOrderState::Posted;
        else if (line == Cleared + orderId)
            state = SentOrderState::Cleared;
    }
    return state;
}

void RecordOrderPosted(const QString& exeDir, const QString& orderId)
{
    if (!appendLine(exeDir, Posted + orderId))
        throw KestrovaError(QStringLiteral("The record of sent orders \"%1\" cannot be written: "
                                           "the order list %2 was not sent.")
                                .arg(recordPath(exeDir), orderId));
}

bool RecordOrderCleared(const QString& exeDir, const QString& orderId)
{
    return appendLine(exeDir, Cleared + orderId);
}

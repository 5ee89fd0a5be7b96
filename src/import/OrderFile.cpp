#include "import/OrderFile.h"

#include "platform/core/Error.h"
#include "platform/core/TextLines.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <unistd.h>

std::optional<OrderFile> ReadOrderFile(const QString& folder, const QString& name)
{
    OrderFile file;
    file.fullName = folder + name;
    file.name = name;
    if (!readRegularFile(file.fullName, file.bytes, &file.stamp))
        return std::nullopt;
    file.text = decodeText(file.bytes);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(file.name.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(file.bytes);
    file.key = QString::fromLatin1(hash.result().toHex());
    return file;
}

qint64 MillisecondsSinceChange(const FileStamp& stamp)
{
    return QDateTime::currentMSecsSinceEpoch() - stamp.changedNs / 1000000;
}

QByteArray ArchiveText(const DecodedText& text)
{
    return encodeText(joinCrLf(splitLines(text.text)), text.encoding);
}

bool RemoveOriginal(const OrderFile& file)
{
    const std::optional<FileStamp> now = stampOf(file.fullName);
    if (!now)
        return true;
    if (!(*now == file.stamp))
        return false;
    if (::unlink(QFile::encodeName(file.fullName).constData()) != 0 && errno != ENOENT)
        throw KestrovaError(QStringLiteral("Cannot remove %1 from the import folder: %2")
                                .arg(file.fullName, systemErrorText(errno)));
    return true;
}

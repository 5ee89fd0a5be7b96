#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/net/WebAddress.h"
#include "server/sync/ReferenceSync.h"
#include "server/sync/SettingDate.h"

namespace {
// A configured day ("mm/dd/yyyy") at 00:00; 01/01/1900 when not a valid date.
QDateTime dayStart(const TDM& dm, const ConfigKey& key)
{
    return QDateTime(SettingDate(dm.config().GetConfig(key)).value_or(QDate(1900, 1, 1)),
                     QTime(0, 0));
}
} // namespace

QString MessageAddress(const TDM& dm)
{
    const QDateTime now = dm.clock().now();
    if (now < dayStart(dm, Config::MessageBegin) || now > dayStart(dm, Config::MessageEnd))
        return {};
    const QString address = dm.config().GetConfig(Config::MessageAddr).trimmed();
    return IsWebAddress(address) ? address : QString();
}

/*
 * Gives the configured message page address only while the clock's now lies in the configured
 * window and the text is a web address; otherwise an empty string.
 */
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "platform/core/Clock.h"
#include "platform/net/WebAddress.h"
#include "server/sync/ReferenceSync.h"
#include "server/sync/SettingDate.h"

namespace {
// A configured day ("mm/dd/yyyy") at 00:00; 01/01/1900 when not a valid date.
QDateTime dayStart(const ConfigStore& config, const ConfigKey& key)
{
    return QDateTime(SettingDate(config.GetConfig(key)).value_or(QDate(1900, 1, 1)), QTime(0, 0));
}
} // namespace

QString MessageAddress(const ConfigStore& config, const Clock& clock)
{
    const QDateTime now = clock.now();
    // Both bounds are 00:00 of their day, so any time after midnight on the MESSAGE.END day is
    // already past the end and gives an empty result.
    if (now < dayStart(config, Config::MessageBegin) || now > dayStart(config, Config::MessageEnd))
        return {};
    const QString address = config.GetConfig(Config::MessageAddr).trimmed();
    return IsWebAddress(address) ? address : QString();
}

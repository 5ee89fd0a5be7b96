#pragma once

#include "platform/core/TextHelpers.h"

#include <QDate>
#include <QString>
#include <optional>

// A date as the configuration keeps it ("mm/dd/yyyy", the separators may be
// anything); nothing when IsValidDate refuses the text.
inline std::optional<QDate> SettingDate(const QString& text)
{
    if (!IsValidDate(text))
        return std::nullopt;
    return QDate(text.mid(6, 4).toInt(), text.mid(0, 2).toInt(), text.mid(3, 2).toInt());
}

#pragma once

#include <QString>

// The order list being sent to the laboratory.
struct OrderState
{
    // The id of the list while it is sent (the RLABID of its first
    // patient); "0000" when no list is pending.
    QString OrderId = QStringLiteral("0000");
    // "Confirmation ID : " and the id of the last confirmed list.
    QString ConfirmationText;
};

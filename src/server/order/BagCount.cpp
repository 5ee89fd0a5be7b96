/*
 * Turns the answer of the sample-bag input box into a count, a cancelled box reading as the
 * default "1".
 */
#include "server/order/BagCount.h"

#include "platform/core/UserPrompts.h"

namespace {
const QString DefaultBags = QStringLiteral("1");
}

int BagCountOf(const std::optional<QString>& answer)
{
    bool number = false;
    // " 3 " gives 3 and "x" gives 0; "-2" passes as -2.
    const int bags = answer.value_or(DefaultBags).trimmed().toInt(&number);
    return number ? bags : 0;
}

int AskBagCount(UserPrompts& prompts)
{
    return AskBags(prompts).bags;
}

BagAnswer AskBags(UserPrompts& prompts)
{
    const std::optional<QString> answer =
        prompts.InputBox(QStringLiteral("Barcodes for Sample Bags"),
                         QStringLiteral("Number of Sample Bags"), DefaultBags);
    BagAnswer bags;
    bags.typed = answer.value_or(DefaultBags);
    bags.bags = BagCountOf(answer);
    bool number = false;
    bags.typed.trimmed().toInt(&number);
    bags.number = number;
    return bags;
}

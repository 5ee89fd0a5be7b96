#pragma once

#include <QString>
#include <optional>

class UserPrompts;

// The number of sample bags: asked with the input box "Barcodes for Sample
// Bags" / "Number of Sample Bags", default "1". A cancelled box counts as
// its default; an answer that is not a whole number counts as 0.
int BagCountOf(const std::optional<QString>& answer);
int AskBagCount(UserPrompts& prompts);

// The same question, telling an answer that is no whole number (kept as
// typed) from a count.
struct BagAnswer
{
    int bags = 0;
    bool number = true; // false: typed holds what was not a number
    QString typed;
};
BagAnswer AskBags(UserPrompts& prompts);

#pragma once

#include <QString>
#include <optional>

class UserPrompts;

// The number of sample bags: asked with the input box "Barcodes for Sample
// Bags" / "Number of Sample Bags", default "1". A cancelled box counts as
// its default; an answer that is not a whole number counts as 0.
int BagCountOf(const std::optional<QString>& answer);
int AskBagCount(UserPrompts& prompts);

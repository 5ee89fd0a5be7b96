#pragma once

#include "platform/db/Dataset.h"

// Runs work on the catalogue's table while the catalogue dataset is
// closed, and opens the dataset again afterwards in the order it had, also
// when the work fails.
template <typename Work> auto withCatalogueClosed(Dataset& catalogue, Work&& work)
{
    const bool wasOpen = catalogue.isOpen();
    catalogue.close();
    try {
        auto result = work();
        if (wasOpen)
            catalogue.open();
        return result;
    } catch (...) {
        if (wasOpen) {
            try {
                catalogue.open();
            } catch (...) {
                // the first error is the one to report
            }
        }
        throw;
    }
}

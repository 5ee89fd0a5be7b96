#pragma once

#include "app/Tdm.h"

// Runs work on the catalogue's table while the catalogue dataset is
// closed, and opens the dataset again afterwards in the order it had, also
// when the work fails.
template <typename Work> auto withCatalogueClosed(TDM& dm, Work&& work)
{
    const bool wasOpen = dm.tbProcs.isOpen();
    dm.tbProcs.close();
    try {
        auto result = work();
        if (wasOpen)
            dm.tbProcs.open();
        return result;
    } catch (...) {
        if (wasOpen) {
            try {
                dm.tbProcs.open();
            } catch (...) {
                // the first error is the one to report
            }
        }
        throw;
    }
}

#pragma once

#include "platform/print/Spooler.h"

#include <QString>

// The default printer's name; empty when there is none. (The program shows
// it where the list of printers offers no choice.)
QString DefaultPrinterName(const Spooler& spooler = Spooler());

// For an index within the list of installed printers, that printer's name,
// cut before " ON " (compared upper-case) when it holds one; for -1 the
// default printer's name; for any other index "Not available".
QString PrinterDisplayName(int index, const Spooler& spooler = Spooler());

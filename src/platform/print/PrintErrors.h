#pragma once

#include "platform/core/Error.h"

// A raw or document job could not be handed to the spooler:
// "Error printing the document \"<title>\"."
class ERAWPrintError : public KestrovaError
{
public:
    using KestrovaError::KestrovaError;
};

// The named printer does not exist, or there is no default printer:
// "The printer \"<name>\" is not available." / "No default printer found."
class ERAWPrintErrorPrinterName : public KestrovaError
{
public:
    using KestrovaError::KestrovaError;
};

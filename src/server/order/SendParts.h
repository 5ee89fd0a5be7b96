#pragma once

#include "printing/LabelOperations.h"
#include "printing/reports/ReportSources.h"
#include "server/order/OrderCalls.h"
#include "server/order/SendFolder.h"

#include <QString>

class ConfigStore;
class Database;
class DocumentPrinter;
class PatientList;
class TDM;
class UserPrompts;

// What " Send Final List" works with: the list it reads and clears, the
// laboratory it sends it to, the folder it keeps its files in, where it
// asks and tells, and the printers of its papers.
struct SendParts
{
    Database& db;
    PatientList& patients; // closed while the sent patients are cleared
    ConfigStore& config;   // ORDERID, kept for "Sample Bags"
    OrderService lab;
    UserPrompts& prompts;
    SendFolder folder;
    QString accountNo;
    QString workstation; // the workstation number, which holds the send lock
    ReportSources reports;
    const DocumentPrinter& reportPrinter;
    LabelSources labels;
};

// The context's own parts.
SendParts SendPartsOf(TDM& dm);

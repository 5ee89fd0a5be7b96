#pragma once

#include <QString>

class THL7;
struct ImportSession;
struct OrderFile;

// An HL7 order file as one patient; hl7 holds the file's message
// (THL7::Load). Each field of the field map
// (IMPORT.INI, section "HL7") goes through its rule (section "VALIDATION"),
// every problem is logged, and a patient that passes every test and has at
// least one known procedure is stored with its procedure lines, parameters
// and collection times, in one transaction. A message may order at most 28
// procedures; one with more is not imported. True when a patient was
// stored.
bool ImportHl7File(ImportSession& session, const OrderFile& file, const THL7& hl7, bool autoPrint);

// The collection time of an HL7 date-time (yyyymmddhhnn) in the form the
// collection window writes, "mm/dd/yyyy hh:nn:ss am/pm"; empty when it is
// not a date.
QString CollectionTimeOf(ImportSession& session, const QString& hl7DateTime);

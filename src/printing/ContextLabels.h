#pragma once

#include "printing/LabelOperations.h"

#include <QString>

class TDM;

// The label operations on the application context: the current patient of
// tbPats, the current procedure line of tbPatProcs, the context's account
// values and its label printer driver LabelPrinter. Printer and settings
// errors end the operation as KestrovaError (ERAWPrintError...); labels
// already printed stay printed.

// What the label operations read from the context.
LabelSources LabelSourcesOf(TDM& dm);
// The label values of tbPats' current record; patIdx 0 when there is none.
LabelPatient CurrentLabelPatient(const TDM& dm);

// "Print All": every specimen label of the current patient. The number of
// labels printed.
int PrintPatientLabels(TDM& dm);
// "Print One": the labels of the current procedure line's department code.
// The number of labels printed.
int PrintProcedureLabels(TDM& dm);
// One bag label for the order id.
void PrintBagLabels(TDM& dm, const QString& orderId);
// One specimen label of the current patient for a quoted procedure list.
void PrintSpecimenLabel(TDM& dm, const QString& deptCode, const QString& stemp,
                        const QString& procs, const QString& patientId);

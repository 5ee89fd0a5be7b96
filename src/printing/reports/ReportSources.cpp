/*
 * Gathers references to the application context's members into the set of sources the reports
 * read.
 */
#include "printing/reports/ReportSources.h"

#include "app/Tdm.h"

ReportSources ReportSourcesOf(TDM& dm)
{
    return ReportSources{dm.ibdb,    dm.config(), dm.account,
                         dm.clock(), dm.ExeDir,   dm.reportPrinter.spooler()};
}

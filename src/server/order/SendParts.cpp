/*
 * Assembles a send's parts from one application context. The send folder is resolved and the
 * laboratory service is built at this call, while the database, list, configuration, prompts and
 * report printer stay references into the context.
 */
#include "server/order/SendParts.h"

#include "app/Tdm.h"
#include "printing/ContextLabels.h"

SendParts SendPartsOf(TDM& dm)
{
    return SendParts{dm.ibdb,
                     dm.patients,
                     dm.config(),
                     OrderService{WebServiceOf(dm), dm.addresses, dm.prompts()},
                     dm.prompts(),
                     SendFolderOf(dm.ExeDir),
                     dm.account.AccountNo,
                     dm.account.WorkstationNo,
                     ReportSourcesOf(dm),
                     dm.reportPrinter,
                     LabelSourcesOf(dm)};
}

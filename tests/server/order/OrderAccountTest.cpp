#include "TransportFixture.h"
#include "server/order/OrderCalls.h"
#include "server/order/SendParts.h"

using OrderAccount = TransportTest;

// The laboratory takes an order only for the account of the login that
// sends it: a clinic's login cannot file orders in another clinic's name.
TEST_F(OrderAccount, AnOrderForAnotherAccountIsRefusedByTheLaboratory)
{
    writeDeployment(QStringLiteral("[WebService]\r\nUser=%1\r\nPassword=%2\r\nReportsServer=%3\r\n"
                                   "RepositoryServer=%3\r\nMakerSite=%3/\r\n"
                                   "LabDatabase=127.0.0.1:VELTRAN\r\nCaFile=%4\r\n")
                        .arg(LabsimProcess::secondUser(), LabsimProcess::secondPassword(),
                             sim.baseUrl(), LabsimProcess::caFile()));
    writeServerList({sim.baseUrl()});
    folder.write(QStringLiteral("ORDER.XML"), "<xml/>\r\n");
    start();
    const SendParts parts = SendPartsOf(*dm);
    const RemoteResult r = SendOrder(parts.lab, parts.folder, QStringLiteral("K7OTHER1"));
    EXPECT_EQ(r.failure, RemoteFailure::Request);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(sim.staffQuery(QStringLiteral("SELECT * FROM WEB_REMOTE_ORDERS WHERE "
                                            "ORDER_ID='K7OTHER1'"))
                  .rowCount(),
              0);
}

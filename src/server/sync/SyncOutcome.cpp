#include "server/RemoteResult.h"
#include "server/sync/ReferenceSync.h"

SyncOutcome SyncOutcome::failed(const QString& problem)
{
    SyncOutcome out;
    out.problem = problem;
    return out;
}

SyncOutcome SyncOutcome::failed(const RemoteResult& call)
{
    switch (call.failure) {
    case RemoteFailure::None:
        break;
    case RemoteFailure::NoServer:
        return failed(QStringLiteral("no laboratory server answered"));
    case RemoteFailure::Request:
        return failed(QStringLiteral("the call failed: %1").arg(call.error));
    case RemoteFailure::EmptyReply:
        return failed(QStringLiteral("the laboratory sent an empty reply"));
    case RemoteFailure::Refused:
        return failed(QStringLiteral("nothing was sent: %1").arg(call.error));
    case RemoteFailure::NoLogin:
        return failed(QStringLiteral("no web-service login is set: %1").arg(call.error));
    case RemoteFailure::NotGzip:
    case RemoteFailure::BadDocument:
        return failed(
            QStringLiteral("the laboratory's reply could not be read: %1").arg(call.error));
    }
    return failed(QStringLiteral("the laboratory sent no result"));
}

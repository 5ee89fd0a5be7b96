/*
 * Turns the result of a remote call into a SyncOutcome for the start-up check's report. after
 * copies whether the call succeeded and a readable reason. The two failed overloads build outcomes
 * that are never ok, with or without the call's details.
 */
#include "server/sync/ReferenceSync.h"

namespace {
// Why a call brought no result, in the words of the check's report.
QString callError(const RemoteResult& call)
{
    // Refused, NoLogin and the reading failures put the call's own error text after a fixed
    // prefix; NotGzip and BadDocument share one wording.
    switch (call.failure) {
    case RemoteFailure::None:
        return {};
    case RemoteFailure::NoServer:
        return QStringLiteral("no laboratory server answered");
    case RemoteFailure::Request:
        return QStringLiteral("the call failed: %1").arg(call.error);
    case RemoteFailure::EmptyReply:
        return QStringLiteral("the laboratory sent an empty reply");
    case RemoteFailure::Refused:
        return QStringLiteral("nothing was sent: %1").arg(call.error);
    case RemoteFailure::NoLogin:
        return QStringLiteral("no web-service login is set: %1").arg(call.error);
    case RemoteFailure::NotGzip:
    case RemoteFailure::BadDocument:
        return QStringLiteral("the laboratory's reply could not be read: %1").arg(call.error);
    }
    // Reached only for a failure value that the switch does not name.
    return QStringLiteral("the laboratory sent no result");
}
} // namespace

SyncOutcome SyncOutcome::after(const RemoteResult& call)
{
    SyncOutcome out;
    out.ok = call.ok();
    out.error = callError(call);
    // the reply itself stays with the operation: a catalogue is large
    RemoteResult kept;
    kept.failure = call.failure;
    kept.server = call.server;
    kept.status = call.status;
    kept.error = call.error;
    out.call = kept;
    return out;
}

SyncOutcome SyncOutcome::failed(const QString& error)
{
    SyncOutcome out;
    out.error = error;
    return out;
}

SyncOutcome SyncOutcome::failed(const RemoteResult& call, const QString& error)
{
    SyncOutcome out = after(call);
    // Even when the call itself succeeded, the outcome is forced to fail and the caller's text
    // replaces the call's reason; failure, server and status are kept.
    out.ok = false;
    out.error = error;
    return out;
}

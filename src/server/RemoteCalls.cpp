/*
 * Wraps the web-service calls for the program's operations. Each call builds a WebService from the
 * context and runs the call. finished then copies the answering server into the context and shows
 * any failure notice. The result is returned unchanged, and the context's ServerUrl is always set
 * before a notice appears.
 */
#include "server/RemoteCalls.h"

#include "app/SetupNotices.h"
#include "app/Tdm.h"
#include "platform/core/UserPrompts.h"
#include "server/WebCalls.h"
#include "server/WebService.h"

namespace {
// The common tail of RemoteSelect and RemoteScript.
RemoteResult finished(TDM& dm, const RemoteResult& result)
{
    FinishRemoteCall(dm, result);
    ShowRemoteFailure(dm.prompts(), result);
    return result;
}
} // namespace

RemoteResult RemoteSelect(TDM& dm, const QString& sql)
{
    return finished(dm, SelectCall(WebServiceOf(dm), sql));
}

RemoteResult RemoteScript(TDM& dm, const QString& script)
{
    return finished(dm, ScriptCall(WebServiceOf(dm), script));
}

void ShowRemoteFailure(UserPrompts& prompts, const RemoteResult& result)
{
    switch (result.failure) {
    case RemoteFailure::None:
    case RemoteFailure::EmptyReply:
        return;
    case RemoteFailure::NoServer: {
        // a server that failed the TLS check is named with the reason, after
        // the usual advice
        QString content = QStringLiteral("Check Internet Connection");
        // Each TLS reason gathered during the server choice gets its own line after the advice;
        // with none, only the advice shows.
        for (const QString& problem : result.server.tlsErrors)
            content += QStringLiteral("\n") + problem;
        prompts.ShowNotice(QStringLiteral("Server unreachable"), content);
        return;
    }
    case RemoteFailure::Request:
    case RemoteFailure::NotGzip:
    case RemoteFailure::BadDocument:
        prompts.ShowNotice(QStringLiteral("Connection Fail"), QStringLiteral("Try later"));
        return;
    case RemoteFailure::Refused:
        prompts.ShowNotice(QStringLiteral("Not sent to an insecure address"), result.error);
        return;
    case RemoteFailure::NoLogin:
        ShowNotice(prompts, MissingServiceLoginNotice());
        return;
    }
}

void FinishRemoteCall(TDM& dm, const RemoteResult& result)
{
    // An empty serverUrl is copied too, so after a call that found no server the context shows
    // none.
    dm.addresses.ServerUrl = result.server.serverUrl;
}

#pragma once

#include "server/RemoteResult.h"

#include <QString>

class TDM;
class UserPrompts;

// The two general calls of the laboratory's web service as the program's
// operations use them. Neither raises to its caller: each returns what
// happened, shows a failure with ShowNotice ("Server unreachable" / "Check
// Internet Connection", "Connection Fail" / "Try later"), and, once the
// call is over, sets the context's fields that windows show (ServerUrl,
// LastRequestOk, vt, ...). Callers read the returned value, not the fields.

// "/SELECT": runs the query on the laboratory's database; the result set is
// result.table (also left in dm.remote.vt, closed).
RemoteResult RemoteSelect(TDM& dm, const QString& sql);
// "/SCRIPT": runs the statements there; the reply is not read.
RemoteResult RemoteScript(TDM& dm, const QString& script);

// The notice of a failed call (an empty "/SELECT" reply shows none). Every
// remote operation shows its failures this way.
void ShowRemoteFailure(UserPrompts& prompts, const RemoteResult& result);
// The context's fields after a call: ServerUrl, the server list's
// ServicePath and UrlList, DownloadOk, LastRequestOk, and vt when the reply
// replaced the result table.
void FinishRemoteCall(TDM& dm, const RemoteResult& result);

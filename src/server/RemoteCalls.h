#pragma once

#include "server/RemoteResult.h"

#include <QString>

class TDM;
class UserPrompts;

// The two general calls of the laboratory's web service as the program's
// operations use them. Neither raises to its caller: each returns what
// happened, shows a failure with ShowNotice ("Server unreachable" / "Check
// Internet Connection", "Connection Fail" / "Try later"), and, once the
// call is over, sets the context's ServerUrl, which windows show. Callers
// read the returned value.

// "/SELECT": runs the query on the laboratory's database; the result set is
// result.table.
RemoteResult RemoteSelect(TDM& dm, const QString& sql);
// "/SCRIPT": runs the statements there; the reply is not read.
RemoteResult RemoteScript(TDM& dm, const QString& script);

// The notice of a failed call (an empty "/SELECT" reply shows none). Every
// remote operation shows its failures this way.
void ShowRemoteFailure(UserPrompts& prompts, const RemoteResult& result);
// The context's field after a call: ServerUrl, the server that answered.
void FinishRemoteCall(TDM& dm, const RemoteResult& result);

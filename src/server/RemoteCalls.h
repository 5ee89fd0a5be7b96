#pragma once

#include <QString>

class TDM;

// The two general calls of the laboratory's web service. Neither raises to
// its caller: afterwards LastRequestOk tells the outcome, and failures are
// shown with ShowNotice ("Server unreachable" / "Check Internet
// Connection", "Connection Fail" / "Try later").

// "/SELECT": runs the query on the laboratory's database; the result set
// arrives in dm.vt (closed; callers open it).
void RemoteSelect(TDM& dm, const QString& sql);
// "/SCRIPT": runs the statements there; the reply is not read.
void RemoteScript(TDM& dm, const QString& script);

// The database specification sent in the field DB: the laboratory's
// database server, a colon and the alias VELTRAN (a deployment value).
QString LabDatabaseSpec(const TDM& dm);

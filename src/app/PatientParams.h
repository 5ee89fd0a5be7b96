#pragma once

#include <QString>
#include <QStringList>

// The PARAMS text of a patient: the parameter grid's nine values, P1 to P9.
constexpr int ParamRowCount = 9;
// PARAMS text from the nine values: "Pn=value" lines, CR LF after each.
QString BuildParams(const QStringList& values);
// The nine values of a PARAMS text; missing lines are empty.
QStringList ParseParams(const QString& params);

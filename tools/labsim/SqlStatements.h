#pragma once

#include <QString>
#include <QStringList>

// What the laboratory lets an account's SQL be, read from the text before
// anything runs (the database's grants hold the same line underneath).

// The statements of a script: cut at every ";" outside quotes and
// comments, each trimmed; empty pieces dropped.
QStringList SplitStatements(const QString& script);

// Whether the text is one query: it begins with SELECT or WITH and holds
// no second statement.
bool IsQuery(const QString& sql);

// The first statement of the script that is not an update of the patients
// (the corrections upload: "UPDATE PATFILE SET ..."); empty when every
// statement is one. A script that switches the terminator ("SET TERM") is
// refused as a whole.
QString RefusedCorrectionStatement(const QString& script);

#pragma once

#include <QString>

// Values written into the text of an SQL statement. Statements on the local
// database bind their values as parameters; the laboratory's database only
// receives SQL text, and a few statements (CREATE DATABASE) take no
// parameters, so there a value becomes part of the text, always through
// one of these two.

// A text as an SQL string literal: enclosed in apostrophes, every
// apostrophe inside doubled ("O'BRIEN" gives 'O''BRIEN').
QString SqlString(const QString& text);

// A whole number written without quotes: the digits of the text, with an
// optional leading minus, blanks around it removed. Anything else throws
// KestrovaError, so a text can never add SQL of its own.
QString SqlWholeNumber(const QString& text);
QString SqlWholeNumber(qint64 number);

// The parameter marks of n values, "?,?,?", for an IN list or a call whose
// values are bound.
QString SqlMarks(qsizetype n);

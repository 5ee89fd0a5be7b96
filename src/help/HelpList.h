#pragma once

#include <QList>
#include <QString>

// The help documents the laboratory publishes for the account: the
// multi-line configuration text HELP.URL, one entry a line in the form
// number, "=", caption, "|", address ("1=Ordering guide|https://...").
struct HelpEntry
{
    int number = 0;  // the entry's number k in the text
    QString caption; // the text before the first "|" (the whole value without one)
    QString address; // the text after the first "|" (the whole value without one)
};

// The entries shown, in order: the values of the names 1, 2, ... up to the
// number of lines (a larger number is not shown), each found on the first
// line whose name (the text before its first "=") is that number; empty
// values are left out.
QList<HelpEntry> ReadHelpList(const QString& text);

#pragma once

#include <QtGlobal>
#include <vector>

// Where the sections and entries of a parse text lie: what a reader of the
// text finds, recorded while the text is written so that it need not be
// read again.
struct TextSpan
{
    qsizetype pos = 0;
    qsizetype len = 0;
};

struct ParseEntry
{
    TextSpan key;
    TextSpan value;
};

struct ParseSection
{
    TextSpan name;
    qsizetype firstEntry = 0;
    qsizetype endEntry = 0;
};

struct ParseLayout
{
    std::vector<ParseEntry> entries;
    std::vector<ParseSection> sections;
    // false when a segment name would make a reader see the text otherwise
    // (a name starting with "[" or holding "="): the text must be read.
    bool complete = true;
};

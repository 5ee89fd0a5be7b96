/*
 * Reads one line byte by byte, so no more than that line is consumed. Any byte read, even a lone
 * newline, gives a value (possibly empty); end of input before any byte gives none.
 */
#include "StdinLine.h"

#include <algorithm>
#include <cstdio>
#include <string>

std::optional<QString> ReadStdinLine()
{
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (!any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    // Zeroes the std::string copy; the returned QString still holds the text.
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

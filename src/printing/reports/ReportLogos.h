#pragma once

#include <QImage>
#include <QString>

// The two pictures of the report header, read from the program folder:
// the maker's (VELTRAN2.BMP, at the foot of the page) and the
// laboratory's (VOSK.BMP, at the top right). A picture that is missing or
// cannot be read stays empty and draws nothing.
struct ReportLogos
{
    QImage maker;
    QImage lab;

    static ReportLogos load(const QString& programFolder);
};

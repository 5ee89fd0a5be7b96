/*
 * Builds the two header pictures by loading each file from the program folder, with the file name
 * looked up without regard to case.
 */
#include "printing/reports/ReportLogos.h"

#include "platform/core/ProgramFolder.h"

ReportLogos ReportLogos::load(const QString& programFolder)
{
    ReportLogos logos;
    logos.maker.load(resolveCaseInsensitive(programFolder + QStringLiteral("VELTRAN2.BMP")));
    logos.lab.load(resolveCaseInsensitive(programFolder + QStringLiteral("VOSK.BMP")));
    return logos;
}

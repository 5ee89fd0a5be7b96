#pragma once

#include <QString>
#include <QStringList>

// The insurance list holds "CODE=payer id" lines.

// The insurance codes of the insurance list, each followed by a comma.
QString InsuranceNames(const QStringList& insuranceList);
// The payer id listed for an insurance code; empty when it is not listed.
QString PayerIdFor(const QStringList& insuranceList, const QString& insuranceCode);

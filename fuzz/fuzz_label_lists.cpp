// Procedure lists of specimen labels: any text must split without crashing,
// and every item of a group labelled one procedure at a time must come back
// unchanged when its own one-item list is split again.
#include "platform/core/CommaText.h"
#include "printing/LabelLayout.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString procs =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList items = readCommaList(procs);
    const QList<SpecimenLabelRequest> labels = SpecimenLabelRequests(
        {{QStringLiteral("EN"), QStringLiteral("R"), procs, QStringLiteral("RE,")}});
    if (labels.size() != items.size())
        std::abort();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (readCommaList(labels[i].procs) != QStringList{items[i]})
            std::abort();
    if (!items.isEmpty())
        ProcedureLabelRequests(
            {{QStringLiteral("EN"), QStringLiteral("R"), procs, QStringLiteral("CORE,")}},
            items.first());
    return 0;
}

/*
 * Keeps an ordered list of code and count pairs that is searched linearly without regard to case.
 * TOTAL is held as an ordinary entry and goes up on every add. reset sets the order of the
 * catalogue codes, and countsRow turns the A, F, R, other and total counts into the cells of the
 * totals table.
 */
#include "printing/reports/StorageCounts.h"

namespace {
const QString kTotal = QStringLiteral("TOTAL");
}

void StorageCounts::reset(const QStringList& catalogueCodes)
{
    counts_.clear();
    counts_.append({kTotal, 0});
    for (const QString& code : catalogueCodes)
        counts_.append({code, 0});
}

qsizetype StorageCounts::find(const QString& code) const
{
    for (qsizetype i = 0; i < counts_.size(); ++i)
        if (counts_[i].first.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void StorageCounts::add(const QString& storageCode)
{
    // An unknown code is appended with a count of 1, so counting also works for codes outside the
    // catalogue or before any reset.
    const qsizetype at = find(storageCode);
    if (at < 0)
        counts_.append({storageCode, 1});
    else
        ++counts_[at].second;
    // TOTAL is looked up each time rather than assumed at index 0, because without a prior reset
    // it is missing and is then appended after the code.
    const qsizetype total = find(kTotal);
    if (total < 0)
        counts_.append({kTotal, 1});
    else
        ++counts_[total].second;
}

QString StorageCounts::countText(const QString& code) const
{
    const qsizetype at = find(code);
    return at < 0 ? QString() : QString::number(counts_[at].second);
}

int StorageCounts::total() const
{
    const qsizetype at = find(kTotal);
    return at < 0 ? 0 : counts_[at].second;
}

QStringList StorageCounts::countsRow() const
{
    QStringList row{QStringLiteral("Count ") + countText(QStringLiteral("A")),
                    QStringLiteral("Count ") + countText(QStringLiteral("F")),
                    QStringLiteral("Count ") + countText(QStringLiteral("R"))};
    const QString total = QStringLiteral("TOTAL ") + QString::number(this->total());
    // A code never seen gives empty text, and its toInt is 0, so there is no Others line; with A
    // 3, F 0, R 2 and one "-", the row is "Count 3", "Count 0", "Count 2", then "Others 1" and
    // "TOTAL 6" in one cell.
    if (countText(QStringLiteral("-")).toInt() > 0)
        row << QStringLiteral("Others ") + countText(QStringLiteral("-")) + QLatin1Char('\n') +
                   total;
    else
        row << total;
    return row;
}

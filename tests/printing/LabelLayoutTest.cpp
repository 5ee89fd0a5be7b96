// The pure parts of the label layout: list splitting, the "RE," rule and
// the bag label's time stamp.
#include "printing/LabelLayout.h"

#include "platform/core/Error.h"

#include <gtest/gtest.h>

TEST(SplitProcedureList, quotedCommaSeparatedItems)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("\"TSH\",\"FT4\","), {QStringLiteral("TSH"), QStringLiteral("FT4")}},
        {QStringLiteral("\"CBC, W/DIFF\",\"FT4 FREE\","),
         {QStringLiteral("CBC, W/DIFF"), QStringLiteral("FT4 FREE")}},
        {QStringLiteral("\"5\"\" SWAB\","), {QStringLiteral("5\" SWAB")}},
        {QStringLiteral("A B,C"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {QStringLiteral(" \"X\" , \"Y\" ,"), {QStringLiteral("X"), QStringLiteral("Y")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("\"open"), {QStringLiteral("open")}},
        {QStringLiteral("\"\","), {QString()}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(SplitProcedureList(list), expected) << list.toStdString();
}

TEST(SpecimenLabelRequests, oneLabelPerGroupExceptReGroups)
{
    const QList<BarcodeGroup> groups = {
        {QStringLiteral("HE"), QStringLiteral("R"), QStringLiteral("\"CBC\",\"ESR\","),
         QStringLiteral("HEM,HEM,")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"TSH\",\"FT4\","),
         QStringLiteral("RE,RE,")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"HBA1C\",\"B12\","),
         QStringLiteral("CORE,CORE,")},
        {QStringLiteral("CH"), QStringLiteral("F"), QStringLiteral("\"GLU\","),
         QStringLiteral("re,")}, // the rule is case-sensitive
    };
    const QList<SpecimenLabelRequest> expected = {
        {QStringLiteral("HE"), QStringLiteral("R"), QStringLiteral("\"CBC\",\"ESR\",")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"TSH\",")},
        {QStringLiteral("EN"), QStringLiteral("R"), QStringLiteral("\"FT4\",")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"HBA1C\",")},
        {QStringLiteral("CO"), QStringLiteral("F"), QStringLiteral("\"B12\",")},
        {QStringLiteral("CH"), QStringLiteral("F"), QStringLiteral("\"GLU\",")},
    };
    EXPECT_EQ(SpecimenLabelRequests(groups), expected);
}

TEST(SpecimenLabelRequests, printOneKeepsTheReItemsInTheDescription)
{
    const QList<BarcodeGroup> re = {{QStringLiteral("EN"), QStringLiteral("R"),
                                     QStringLiteral("\"TSH\",\"FT4\",\"FT4 FREE\","),
                                     QStringLiteral("RE,RE,RE,")}};
    struct Case
    {
        QString description;
        QStringList procs;
    };
    const Case cases[] = {
        {QStringLiteral("TSH"), {QStringLiteral("\"TSH\",")}},
        {QStringLiteral("FT4 FREE"), {QStringLiteral("\"FT4\","), QStringLiteral("\"FT4 FREE\",")}},
        {QStringLiteral("ft4"), {}},
    };
    for (const Case& c : cases) {
        QStringList procs;
        for (const SpecimenLabelRequest& r : ProcedureLabelRequests(re, c.description))
            procs.append(r.procs);
        EXPECT_EQ(procs, c.procs) << c.description.toStdString();
    }
    // A group without "RE," prints whole, whatever the description.
    const QList<BarcodeGroup> plain = {{QStringLiteral("HE"), QStringLiteral("R"),
                                        QStringLiteral("\"CBC\",\"ESR\","),
                                        QStringLiteral("HEM,HEM,")}};
    EXPECT_EQ(ProcedureLabelRequests(plain, QStringLiteral("CBC")).size(), 1);
    // An item holding a quote survives being listed on its own.
    const QList<BarcodeGroup> quoted = {{QStringLiteral("EN"), QStringLiteral("R"),
                                         QStringLiteral("\"5\"\" SWAB\","), QStringLiteral("RE,")}};
    EXPECT_EQ(SplitProcedureList(SpecimenLabelRequests(quoted).at(0).procs),
              QStringList{QStringLiteral("5\" SWAB")});
}

TEST(BagLabelDateTime, twelveHourClockWithEnglishMonths)
{
    const std::pair<QDateTime, QString> cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QStringLiteral("Mar/05/2024 02:07 pm")},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 15)), QStringLiteral("Dec/31/2024 12:15 am")},
        {QDateTime(QDate(2025, 1, 9), QTime(12, 0)), QStringLiteral("Jan/09/2025 12:00 pm")},
        {QDateTime(QDate(2025, 9, 30), QTime(11, 59)), QStringLiteral("Sep/30/2025 11:59 am")},
    };
    for (const auto& [at, expected] : cases)
        EXPECT_EQ(BagLabelDateTime(at), expected);
}

TEST(LabelSettings, readsTheSixKeysWithDefaultsAndRejectsBadNumbers)
{
    QMap<QString, QString> stored;
    QStringList asked;
    const auto get = [&](const QString& key, const QString& def) {
        asked.append(key);
        const QString v = stored.value(key);
        return v.trimmed().isEmpty() ? def : v;
    };
    const LabelSettings defaults = LabelSettings::read(get);
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("BARCODE.TEXTMARGIN"), QStringLiteral("BARCODE.BCMARGIN"),
                           QStringLiteral("BARCODE.PREVIEW"), QStringLiteral("BARCODE.DRIVER"),
                           QStringLiteral("BARCODE.PRINTER"), QStringLiteral("BARCODE.SIZE")}));
    EXPECT_EQ(defaults.textMargin, 20);
    EXPECT_EQ(defaults.barcodeMargin, 50);
    EXPECT_EQ(defaults.preview, QStringLiteral("F"));
    EXPECT_EQ(defaults.driver, QStringLiteral("E"));
    EXPECT_EQ(defaults.printer, QStringLiteral("LABELS"));
    EXPECT_DOUBLE_EQ(defaults.width, 2.25);

    stored[QStringLiteral("BARCODE.SIZE")] = QStringLiteral("2.5");
    stored[QStringLiteral("BARCODE.TEXTMARGIN")] = QStringLiteral("30");
    EXPECT_DOUBLE_EQ(LabelSettings::read(get).width, 2.5);
    EXPECT_EQ(LabelSettings::read(get).textMargin, 30);

    const std::pair<QString, QString> bad[] = {
        {QStringLiteral("BARCODE.TEXTMARGIN"), QStringLiteral("2O")},
        {QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("5.5")},
        {QStringLiteral("BARCODE.SIZE"), QStringLiteral("2,25")},
    };
    for (const auto& [key, value] : bad) {
        QMap<QString, QString> saved = stored;
        stored[key] = value;
        try {
            LabelSettings::read(get);
            ADD_FAILURE() << key.toStdString() << " accepted " << value.toStdString();
        } catch (const KestrovaError& e) {
            EXPECT_TRUE(e.text().contains(value)) << e.text().toStdString();
        }
        stored = saved;
    }
}

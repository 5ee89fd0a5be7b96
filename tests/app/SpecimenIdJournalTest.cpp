#include "app/SpecimenIdJournal.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void appendRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void replaceRaw(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.commit());
}

void overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
} // namespace

// The journal is read again after every change another process (the
// program beside kestrova-cli, or a hand) makes to the file: an id that
// file holds is never handed out again, and one it no longer holds is free.
TEST(SpecimenIdJournal, SeesWhatOthersWroteToTheFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + SpecimenIdJournal::fileName();
    const QDate day(2026, 12, 13);
    const QString today = day.toString(Qt::ISODate);
    SpecimenIdJournal journal(folder);
    EXPECT_TRUE(journal.usedSlots(QStringLiteral("7A")).isEmpty());
    journal.record(day, QStringLiteral("7A"), 1);
    journal.record(day, QStringLiteral("7A"), 2);
    ASSERT_EQ(journal.usedSlots(QStringLiteral("7A")), (QSet<int>{1, 2}));

    const struct
    {
        const char* name;
        void (*change)(const QString& path, const QByteArray& bytes);
        QByteArray bytes;
        QSet<int> expected;
    } cases[] = {
        {"a line appended by another process", appendRaw, "DAY 7A 3\r\n", {1, 2, 3}},
        {"half a line, not yet whole", appendRaw, "DAY 7A 4", {1, 2, 3}},
        {"the rest of that line", appendRaw, "0\r\n", {1, 2, 3, 40}},
        {"the file written anew", replaceRaw, "DAY 7A 9\r\n", {9}},
        {"rewritten in place, same size", overwriteInPlace, "DAY 7A 8\r\n", {8}},
        {"rewritten in place, longer", overwriteInPlace, "DAY 7A 5\r\nDAY 7A 6\r\n", {5, 6}},
        {"emptied", replaceRaw, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        bytes.replace("DAY", today.toUtf8());
        c.change(path, bytes);
        EXPECT_EQ(SpecimenIdJournal(folder).usedSlots(QStringLiteral("7A")), c.expected);
    }

    // a new day drops the lines of the day before
    journal.record(day, QStringLiteral("7A"), 11);
    journal.record(day.addDays(1), QStringLiteral("7B"), 1);
    EXPECT_TRUE(journal.usedSlots(QStringLiteral("7A")).isEmpty());
    EXPECT_EQ(journal.usedSlots(QStringLiteral("7B")), (QSet<int>{1}));
}

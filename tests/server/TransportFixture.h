#pragma once

#include "LabsimProcess.h"
#include "TestFolder.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QJsonArray>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A program folder with its own database, a context whose deployment
// settings point at a laboratory simulator of its own, and helpers to lay
// out server-list files.
class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Creates the context; arguments as on the command line (a first one
    // turns the communication log on).
    void start(const QStringList& arguments = {});

    // servers_dns_emp.ini in the program folder: one section per base
    // address (an empty one gives an empty BACK), with an optional INIT line.
    void writeServerList(const QStringList& backs,
                         const QString& initLine = QStringLiteral("MAXADDR=%1"));
    static QString serverListText(const QStringList& backs, const QString& initLine);
    // A base address where nothing answers.
    static QString deadServer();
    void setConfig(const QString& key, const QString& value);

    QStringList debugLines() const;
    QStringList titlesInLog() const;
    QJsonArray selectRequests() { return sim.requestsTo(QStringLiteral("/SELECT")); }
    QList<ScriptedPrompts::Shown> notices() const
    {
        return prompts.shownOfKind(QStringLiteral("notice"));
    }

    TestFolder folder;
    LabsimProcess sim;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    std::unique_ptr<TDM> dm;
};

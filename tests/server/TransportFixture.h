#pragma once

#include "ContextTest.h"
#include "LabsimProcess.h"
#include "server/WebService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// A form field of a request in the simulator's log; "<absent>" when the
// request had none of that name.
QString requestField(const QJsonObject& request, const QString& name);

// A program folder whose deployment settings point at a laboratory
// simulator of its own, a context started on it, and helpers to lay out
// server-list files and read the communication log.
class TransportTest : public ContextTest
{
protected:
    void SetUp() override;
    // Starts the context with short time-outs; arguments as on the command
    // line (a first one turns the communication log on).
    void start(const QStringList& arguments = {});
    // The web-service parts of the started context.
    WebService web() { return WebServiceOf(*dm); }

    // servers_dns_emp.ini in the program folder: one section per base
    // address (an empty one gives an empty BACK), with an optional INIT line.
    void writeServerList(const QStringList& backs,
                         const QString& initLine = QStringLiteral("MAXADDR=%1"));
    static QString serverListText(const QStringList& backs, const QString& initLine);
    // A base address where nothing answers.
    static QString deadServer();

    QStringList debugLines() const;
    QStringList titlesInLog() const;
    QJsonArray selectRequests() { return sim.requestsTo(QStringLiteral("/SELECT")); }
    QList<ScriptedPrompts::Shown> notices() const
    {
        return prompts.shownOfKind(QStringLiteral("notice"));
    }

    LabsimProcess sim;
};

#pragma once

#include "TransportFixture.h"
#include "platform/core/Error.h"
#include "server/WebCalls.h"
#include "server/sync/StartupCheck.h"

#include <QJsonObject>

// The communication panel as a list of what happened to it.
class RecordingProgress final : public SyncProgress
{
public:
    void showPanel() override { events << QStringLiteral("show"); }
    void setStatus(const QString& status) override { events << status; }
    void hidePanel() override { events << QStringLiteral("hide"); }
    QStringList events;
};

// A started context on a program folder whose server list names a
// simulator of its own, with helpers to arrange the laboratory's data and
// read what the client sent.
class SyncTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        writeServerList({sim.baseUrl()});
    }

    StartupCheckReport check()
    {
        progress.events.clear();
        return RunStartupCheck(*dm, progress);
    }

    // Statements on the laboratory's database, as the laboratory's staff
    // (an account may not change the laboratory's data).
    void labScript(const QString& sql)
    {
        try {
            sim.staffScript(sql);
        } catch (const KestrovaError& e) {
            FAIL() << e.text().toStdString();
        }
    }
    // A query on the laboratory's database.
    MemTable labQuery(const QString& sql)
    {
        const RemoteResult r = SelectCall(web(), sql);
        EXPECT_TRUE(r.ok()) << r.error.toStdString() << " in " << sql.toStdString();
        return r.table.value_or(MemTable());
    }
    // The SQL of every "/SELECT" the simulator received, in order.
    QStringList sentSql()
    {
        QStringList sql;
        for (const QJsonValue& request : selectRequests()) {
            if (!request.toObject().value(QStringLiteral("authorized")).toBool())
                continue;
            for (const QJsonValue& f : request.toObject().value(QStringLiteral("fields")).toArray())
                if (f.toArray()[0].toString() == QLatin1String("SQL"))
                    sql << f.toArray()[1].toString();
        }
        return sql;
    }
    // Queries sent that contain the text.
    int sentContaining(const QString& text)
    {
        int n = 0;
        for (const QString& sql : sentSql())
            n += sql.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }

    int localCount(const QString& fromWhere)
    {
        return dm->ibdb.select(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere)
            .rows[0][0]
            .toInt();
    }
    QString config(const char* key) { return dm->config().GetConfig(QString::fromLatin1(key)); }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const ScriptedPrompts::Shown& s : notices())
            texts << s.first + QStringLiteral(" / ") + s.second;
        return texts;
    }

    RecordingProgress progress;
};

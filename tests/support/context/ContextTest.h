#pragma once

#include "ProgramFolderTest.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QStringList>
#include <memory>

// A ProgramFolderTest with the application context started on the folder.
// Every prompt of the context goes to the scripted prompts (window tests
// give the windows the same object with UseWindowPrompts), so a test
// queues its answers and reads back what was shown in one place. The clock
// stands still until the test moves it.
class ContextTest : public ProgramFolderTest
{
protected:
    // Creates a new context and runs its start (DataModuleCreate); the
    // arguments are those of the command line (a first one turns the
    // communication log on). The folder's own connection is closed first.
    void startContext(const QStringList& arguments = {});

    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    std::unique_ptr<TDM> dm;
};

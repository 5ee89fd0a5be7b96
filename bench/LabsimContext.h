#pragma once

#include "LabsimProcess.h"
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <memory>

// For the benchmarks that talk to the laboratory: a simulator of their own
// and a started context on a program folder whose deployment settings
// reach it, on the system clock; the simulator with the options given.
struct LabsimContext
{
    LabsimProcess sim;
    TestFolder folder;
    ScriptedPrompts prompts;
    SystemClock clock;
    std::unique_ptr<TDM> dm;

    LabsimContext() : LabsimContext(LabsimProcess::Options{}) {}
    explicit LabsimContext(const LabsimProcess::Options& options) : sim(options)
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"), sim.deploymentFile());
        folder.installDatabase();
        dm = StartedContext(prompts, clock);
    }
};

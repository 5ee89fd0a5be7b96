#pragma once

#include "ConsolePrompts.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"

// The program folder's context, started as the program starts it, for the
// commands that work with it: messages go to the terminal.
struct CliContext
{
    ConsolePrompts prompts;
    SystemClock clock;
    std::unique_ptr<TDM> started = StartedContext(prompts, clock);
    TDM& dm = *started;
};

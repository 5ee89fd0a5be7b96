#pragma once

#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "ConsolePrompts.h"

// The program folder's context, started as the program starts it, for the
// commands that work with the laboratory: messages go to the terminal.
struct CliContext
{
    ConsolePrompts prompts;
    SystemClock clock;
    TDM dm{prompts, clock};
    CliContext() { dm.DataModuleCreate(); }
};

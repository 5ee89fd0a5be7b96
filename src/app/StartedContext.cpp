/*
 * Builds a TDM and runs its start-up, either into a caller's pointer or into a returned one.
 */
#include "app/StartedContext.h"

#include "app/Tdm.h"

void StartContext(std::unique_ptr<TDM>& context, UserPrompts& prompts, Clock& clock,
                  const QStringList& arguments)
{
    // Assigned before the start, so the caller's pointer keeps a half-started context when
    // DataModuleCreate throws.
    context = std::make_unique<TDM>(prompts, clock, arguments);
    context->DataModuleCreate();
}

std::unique_ptr<TDM> StartedContext(UserPrompts& prompts, Clock& clock,
                                    const QStringList& arguments)
{
    std::unique_ptr<TDM> context;
    StartContext(context, prompts, clock, arguments);
    return context;
}

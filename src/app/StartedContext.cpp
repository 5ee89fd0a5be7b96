#include "app/StartedContext.h"

#include "app/Tdm.h"

std::unique_ptr<TDM> StartedContext(UserPrompts& prompts, Clock& clock,
                                    const QStringList& arguments)
{
    auto dm = std::make_unique<TDM>(prompts, clock, arguments);
    dm->DataModuleCreate();
    return dm;
}

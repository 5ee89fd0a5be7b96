#include "ContextTest.h"

void ContextTest::startContext(const QStringList& arguments)
{
    closeDatabase();
    dm.reset();
    dm = std::make_unique<TDM>(prompts, clock, arguments);
    dm->DataModuleCreate();
}

#include "ContextTest.h"

#include "app/StartedContext.h"

void ContextTest::startContext(const QStringList& arguments)
{
    closeDatabase();
    dm.reset();
    dm = StartedContext(prompts, clock, arguments);
}

/*
 * Replaces the test's application context with a freshly started one.
 */
#include "ContextTest.h"

#include "app/StartedContext.h"

void ContextTest::startContext(const QStringList& arguments)
{
    closeDatabase();
    dm.reset();
    StartContext(dm, prompts, clock, arguments);
}

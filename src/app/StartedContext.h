#pragma once

#include <QStringList>
#include <memory>

class Clock;
class TDM;
class UserPrompts;

// A context made on the program folder and started (DataModuleCreate), for
// what runs it without the main window: the command-line tool, the tests
// and the benchmarks. The arguments are those of the command line (a first
// one turns the communication log on); the prompts and the clock must
// outlive the context.

// Makes the context into `context` and starts it. When the start throws
// KestrovaError the context stays there, with the steps before the failing
// one done, as the program keeps it.
void StartContext(std::unique_ptr<TDM>& context, UserPrompts& prompts, Clock& clock,
                  const QStringList& arguments = {});

// The same for callers that go no further when the start fails: the error
// is thrown on and the context is gone.
std::unique_ptr<TDM> StartedContext(UserPrompts& prompts, Clock& clock,
                                    const QStringList& arguments = {});

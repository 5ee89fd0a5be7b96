#pragma once

#include <QStringList>
#include <memory>

class Clock;
class TDM;
class UserPrompts;

// A context made on the program folder and started (DataModuleCreate), for
// what runs it without the main window: the command-line tool, the tests
// and the benchmarks. The arguments are those of the command line (a first
// one turns the communication log on). Throws KestrovaError as the start
// does; the prompts and the clock must outlive the context.
std::unique_ptr<TDM> StartedContext(UserPrompts& prompts, Clock& clock,
                                    const QStringList& arguments = {});

#pragma once

#include <QString>
#include <optional>

// Reads a secret for the tool: from the terminal with the prompt on
// standard error and echo switched off while it is typed, or, when standard
// input is not a terminal, the first line of standard input. The line end
// is not part of it; nothing at all (end of input) gives no value. A secret
// never comes from the command line, where the process list and the shell's
// history would keep it.
std::optional<QString> ReadSecret(const QString& prompt);

#pragma once

#include <QString>
#include <optional>

// One line of standard input without its line end (LF or CR LF); nothing at
// the end of the input. The bytes read are wiped from the buffer, so a
// secret typed at a prompt is not left behind in memory.
std::optional<QString> ReadStdinLine();

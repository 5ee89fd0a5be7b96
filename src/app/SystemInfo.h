#pragma once

#include <QString>

// The workstation's network name, trimmed and upper-cased.
QString ComputerName();

// The name of the operating-system user running the program, trimmed.
QString WindowsUserName();

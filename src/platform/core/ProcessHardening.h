#pragma once

#include <QString>

// Makes the running process keep its secrets to itself: it leaves no core
// dump (the service password, the login and patient data live in its
// memory) and cannot be attached to by other processes of the user, and
// every file and folder it creates from now on is the user's alone (umask
// 077). The program and the tool call it first thing in main; child
// processes inherit the umask and the core limit. Returns what could not
// be done, empty when all was done.
QString HardenProcess();

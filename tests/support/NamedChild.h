#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// Finds a window's control by its object name, the name the window's code
// gives it ("eLast", "btSelect", "Timer1"). Exactly one child of that type
// and name must lie below root; otherwise the test fails with the name.
template <typename T> T* named(const QObject* root, const char* name)
{
    const QList<T*> found = root->findChildren<T*>(QString::fromLatin1(name));
    if (found.size() != 1)
        throw std::runtime_error(
            std::string(found.isEmpty() ? "no child named " : "more than one child named ") + name);
    return found.first();
}

#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program. Operations that cannot go on throw
// it with a text meant for the user; the windows show that text in the
// error box, the command-line tool prints it on stderr.
class KestrovaError : public std::runtime_error
{
public:
    explicit KestrovaError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text)
    {}
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

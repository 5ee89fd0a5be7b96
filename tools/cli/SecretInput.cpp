/*
 * Reads a secret line from standard input. When stdin is a terminal, the prompt goes to stderr and
 * echo is held off by a scoped HiddenInput, which puts back the saved terminal settings once the
 * read returns.
 */
#include "SecretInput.h"

#include "StdinLine.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// Echo off on the terminal for as long as it lives.
class HiddenInput
{
public:
    HiddenInput()
    {
        // If the settings cannot be read, nothing is changed and active_ stays false, so the
        // destructor restores nothing.
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline, so the next output starts on a new line.
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::optional<QString> ReadSecret(const QString& prompt)
{
    if (!isatty(STDIN_FILENO))
        return ReadStdinLine();
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    // HiddenInput is built after the prompt is flushed. TCSAFLUSH throws away input typed before
    // echo went off.
    const HiddenInput hidden;
    return ReadStdinLine();
}

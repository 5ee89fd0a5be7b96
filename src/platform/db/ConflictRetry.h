#pragma once

#include <functional>

class UpdateConflict;

// Runs the work; when it ends in an UpdateConflict (another connection
// changed the same rows at the same moment, and the work's transaction was
// undone), runs it again after a short pause that doubles from 100 ms, with
// a random part so that two connections do not meet again, at most
// `attempts` times in all. Before each new attempt onRetry hears which
// attempt follows and the conflict. The last conflict, and every other
// error, is thrown on. The work must undo what it did when it throws (one
// transaction).
void RetryOnConflict(
    const std::function<void()>& work, int attempts,
    const std::function<void(int nextAttempt, const UpdateConflict&)>& onRetry = {});

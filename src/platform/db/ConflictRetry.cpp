/*
 * Reruns work that fails with UpdateConflict after doubling, randomised pauses, and rethrows the
 * last conflict.
 */
#include "platform/db/ConflictRetry.h"

#include "platform/db/Database.h"

#include <QRandomGenerator>
#include <QThread>

void RetryOnConflict(const std::function<void()>& work, int attempts,
                     const std::function<void(int nextAttempt, const UpdateConflict&)>& onRetry)
{
    unsigned long pause = 100;
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const UpdateConflict& conflict) {
            if (attempt >= attempts)
                throw;
            if (onRetry)
                onRetry(attempt + 1, conflict);
        }
        // The pauses run 100–199 ms, then 200–299, then 400–499, and so on.
        QThread::msleep(pause + QRandomGenerator::global()->bounded(100U));
        pause *= 2;
    }
}

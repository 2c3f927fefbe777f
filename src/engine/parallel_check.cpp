/*
 * Checks files on up to four hashing threads, handing them out in the order LargestFirst gives.
 * Each outcome is written to its own element by file index, and each thread slot reuses one
 * FileHasher. A thrown exception becomes a Failed outcome that carries it. A failure, or a bad
 * file when stopAtFirstBad is set, tells RunInOrder to stop after that check.
 */
#include "engine/parallel_check.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/work_order_portable.h"

namespace vk {

unsigned HashingThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

std::vector<CheckOutcome> CheckInParallel(const std::vector<std::uint64_t>& sizes, bool stopAtFirstBad,
                                          const IndexCheck& check) {
    std::vector<CheckOutcome> outcomes(sizes.size());
    // There are never more threads than files, so with no files this is 0.
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(HashingThreads(), sizes.size()));
    // Made by a thread's first check, so that a failure to make one is that check's outcome.
    std::vector<std::unique_ptr<FileHasher>> hashers(threads);
    RunInOrder(LargestFirst(sizes), threads, [&](std::size_t index, unsigned slot, const std::atomic<bool>& abandon) {
        CheckOutcome& outcome = outcomes[index];
        try {
            if (!hashers[slot]) hashers[slot] = std::make_unique<FileHasher>();
            outcome.state =
                check(index, abandon, *hashers[slot]) ? CheckOutcome::State::Good : CheckOutcome::State::Bad;
        } catch (...) {
            outcome.state = CheckOutcome::State::Failed;
            outcome.error = std::current_exception();
        }
        const bool stops = outcome.state == CheckOutcome::State::Failed ||
                           (stopAtFirstBad && outcome.state == CheckOutcome::State::Bad);
        return stops ? HandOut::StopAfter : HandOut::Continue;
    });
    return outcomes;
}

}  // namespace vk

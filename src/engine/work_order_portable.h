#pragma once
// Parallel work over files, for the launcher and the publisher tools alike: the order in which it is
// handed out, and the one runner that hands it out to threads.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vk {

// The indexes of sizes, largest first and equal sizes in ascending index order, so that one large
// file does not start last and leave the other threads idle.
std::vector<std::size_t> LargestFirst(const std::vector<std::uint64_t>& sizes);

// What the work of one index asks of the hand-out.
enum class HandOut {
    Continue,
    // No index after this one (in index order) starts any more; those before it still run, so the
    // first failure in index order is the one a sequential walk would have met.
    StopAfter,
    StopAll,  // no further index starts at all
};

// work(index, slot, abandon) for one index of the order. `slot` (below the number of threads) names
// the thread, for state each thread keeps to itself. When a stop leaves an index that is still running
// past the hand-out, its `abandon` flag is set: its answer no longer matters. Must not throw.
using OrderedWork = std::function<HandOut(std::size_t index, unsigned slot, const std::atomic<bool>& abandon)>;

// Runs the work of every index of order (a permutation of 0 .. order.size() - 1) in that order on up
// to `threads` threads, until a stop. Without a tick the calling thread is one of them (and the work
// runs on it alone when no other thread can be had); with one it calls tick about four times a second
// while `threads` other threads work, and once more when they have finished.
void RunInOrder(const std::vector<std::size_t>& order, unsigned threads, const OrderedWork& work,
                const std::function<void()>& tick = {});

}  // namespace vk

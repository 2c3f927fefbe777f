#include "parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/work_order_portable.h"

namespace vk::publish {

void RunInParallel(const std::vector<std::size_t>& order, const ParallelJob& job, const std::function<void()>& tick) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(cores, order.size()));
    std::vector<std::vector<char>> buffers(workers, std::vector<char>(kReadBlockSize));
    std::mutex mutex;
    std::exception_ptr error;
    RunInOrder(
        order, workers,
        [&](std::size_t index, unsigned slot, const std::atomic<bool>&) {
            try {
                job(index, buffers[slot]);
                return HandOut::Continue;
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
                return HandOut::StopAll;
            }
        },
        tick);
    if (error) std::rethrow_exception(error);
}

}  // namespace vk::publish

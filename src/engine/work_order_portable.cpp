/*
 * Runs indexed work on a pool of threads in a given order and lets one piece of work cut the rest
 * short. Workers take indexes one at a time from OrderedRun under its mutex; an answer other than
 * Continue lowers a shared limit, so higher indexes are skipped and running ones see their abandon
 * flag set.
 */
#include "engine/work_order_portable.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

namespace vk {

std::vector<std::size_t> LargestFirst(const std::vector<std::uint64_t>& sizes) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so equal sizes keep their index order: sizes {5, 9, 5} give {1, 0, 2}.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

namespace {

class OrderedRun {
public:
    OrderedRun(const std::vector<std::size_t>& order, const OrderedWork& work)
        : order_(order), work_(work), abandon_(order.size()), started_(order.size()), limit_(order.size()) {}

    void Work(unsigned slot) {
        for (std::size_t index; Next(index);) {
            const HandOut answer = work_(index, slot, abandon_[index]);
            // StopAll stops every index; another stopping answer for index 3 gives limit 4, so
            // indexes 0 to 3 still run and later ones stop, whatever their place in the order.
            if (answer != HandOut::Continue) Stop(answer == HandOut::StopAll ? 0 : index + 1);
        }
        std::lock_guard lock(mutex_);
        ++finished_;
        changed_.notify_all();
    }

    // Returns once the given number of threads have finished, ticking meanwhile.
    void Wait(std::size_t threads, const std::function<void()>& tick) {
        std::unique_lock lock(mutex_);
        // The lock is dropped around the tick so workers can report finishing meanwhile.
        while (!changed_.wait_for(lock, std::chrono::milliseconds(250), [&] { return finished_ == threads; })) {
            lock.unlock();
            tick();
            lock.lock();
        }
    }

private:
    bool Next(std::size_t& index) {
        std::lock_guard lock(mutex_);
        while (next_ < order_.size() && order_[next_] >= limit_) ++next_;
        if (next_ >= order_.size()) return false;
        index = order_[next_++];
        started_[index] = true;
        return true;
    }

    // Indexes at or past `limit` are no longer handed out; those already running are abandoned.
    void Stop(std::size_t limit) {
        std::lock_guard lock(mutex_);
        // The limit only ever falls, so the lowest stopping index wins.
        if (limit >= limit_) return;
        limit_ = limit;
        for (std::size_t later = limit_; later < order_.size(); ++later) {
            if (started_[later]) abandon_[later] = true;
        }
    }

    const std::vector<std::size_t>& order_;
    const OrderedWork& work_;
    std::vector<std::atomic<bool>> abandon_;
    std::vector<bool> started_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;  // into order_
    std::size_t limit_;
    std::size_t finished_ = 0;
};

}  // namespace

void RunInOrder(const std::vector<std::size_t>& order, unsigned threads, const OrderedWork& work,
                const std::function<void()>& tick) {
    OrderedRun run(order, work);
    const std::size_t wanted = std::min<std::size_t>(threads, order.size());
    // Without a tick the calling thread is the first worker.
    const unsigned first = tick ? 0 : 1;
    std::vector<std::thread> pool;
    for (unsigned slot = first; slot < wanted; ++slot) {
        try {
            pool.emplace_back([&run, slot] { run.Work(slot); });
        } catch (const std::system_error&) {
            break;  // fewer helpers
        }
    }
    // If no helper thread could start, the caller does all the work in slot 0.
    if (!tick || pool.empty()) {
        run.Work(0);
    } else {
        run.Wait(pool.size(), tick);
    }
    for (std::thread& thread : pool) thread.join();
    if (tick) tick();
}

}  // namespace vk

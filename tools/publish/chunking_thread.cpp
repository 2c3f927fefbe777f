/*
 * Runs the chunk indexer on its own thread over three buffers that take turns. The reader gets a
 * buffer from NextBuffer and passes its byte count to Hand, which bumps handed_. Run cuts the
 * handed blocks in order and bumps cut_. Both counters only grow, and both are read and changed
 * under mutex_. changed_ wakes whichever side waits. An exception from the indexer ends Run and is
 * rethrown to the reader by AwaitBacklog.
 */
#include "chunking_thread.h"

namespace vk::publish {

ChunkingThread::ChunkingThread(std::size_t blockSize) {
    for (std::vector<char>& buffer : buffers_) buffer.resize(blockSize);
    thread_ = std::thread(&ChunkingThread::Run, this);
}

ChunkingThread::~ChunkingThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::vector<char>& ChunkingThread::NextBuffer() {
    // A backlog of at most two leaves slot handed_ % 3 free. For example, with handed_ 5 and cut_
    // 3, slots 0 and 1 hold blocks 3 and 4, and slot 2 is free.
    AwaitBacklog(kBuffers - 1);
    return buffers_[handed_ % kBuffers];  // only this thread changes handed_
}

void ChunkingThread::Hand(std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        counts_[handed_ % kBuffers] = count;
        ++handed_;
    }
    changed_.notify_all();
}

ChunkIndex ChunkingThread::Finish() {
    AwaitBacklog(0);
    return indexer_.Finish();
}

void ChunkingThread::AwaitBacklog(std::uint64_t blocks) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || handed_ - cut_ <= blocks; });
    if (error_) std::rethrow_exception(error_);
}

void ChunkingThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || cut_ < handed_; });
        // Stopping wins over pending blocks, so the destructor never waits for the rest of a file
        // to be cut.
        if (stopping_) return;
        const std::size_t slot = cut_ % kBuffers;
        const std::size_t count = counts_[slot];
        // Cutting runs unlocked so the reader can hand and fill other slots meanwhile. This slot
        // is not given out again until cut_ passes it.
        lock.unlock();
        try {
            indexer_.Add(buffers_[slot].data(), count);
        } catch (...) {
            lock.lock();
            error_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        ++cut_;
        changed_.notify_all();
    }
}

}  // namespace vk::publish

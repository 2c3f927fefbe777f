#pragma once
// Cuts a file into chunks and hashes them on a thread of its own, block by block, while the thread
// that reads the file hashes it whole and copies it: the two halves of the work take similar times,
// and a large file would otherwise keep one core busy with both while the other waits.
//
// The blocks are read into a few buffers that take turns. The reader fills one while the chunking
// thread works through those filled before it, so neither waits on the other block by block, memory
// stays bounded, and the buffer of a block is only filled again once its chunks are cut.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/chunk_index_portable.h"
#include "engine/chunk_indexer_portable.h"

namespace vk::publish {

class ChunkingThread {
public:
    // Starts the thread; its buffers hold blockSize bytes each.
    explicit ChunkingThread(std::size_t blockSize);
    // Stops the thread, even halfway through a file (when reading it failed), and waits for it.
    ~ChunkingThread();
    ChunkingThread(const ChunkingThread&) = delete;
    ChunkingThread& operator=(const ChunkingThread&) = delete;

    // The buffer to read the next block into; waits until the chunks of its last block are cut.
    std::vector<char>& NextBuffer();
    // The first `count` bytes of the buffer NextBuffer gave are the next block. The reader may go on
    // reading them (to hash and copy them) until its next call to NextBuffer.
    void Hand(std::size_t count);
    // The chunks of every block handed, once the thread is through them; the file's digest is left
    // to the reader. Rethrows what failed on the thread.
    ChunkIndex Finish();

private:
    static constexpr std::size_t kBuffers = 3;

    void Run();
    // Waits until at most `blocks` handed blocks are still to be cut.
    void AwaitBacklog(std::uint64_t blocks);

    std::array<std::vector<char>, kBuffers> buffers_;
    std::array<std::size_t, kBuffers> counts_{};
    ChunkIndexer indexer_{ChunkIndexer::FileDigest::Skip};
    std::mutex mutex_;  // guards what follows, and hands the buffers between the threads
    std::condition_variable changed_;
    std::uint64_t handed_ = 0;
    std::uint64_t cut_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: started once everything it uses is in place
};

}  // namespace vk::publish

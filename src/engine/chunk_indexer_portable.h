#pragma once
// Makes the chunk index of a file while its bytes stream past, in pieces of any size.
#include <cstddef>

#include "engine/chunk_index_portable.h"
#include "engine/chunking_portable.h"
#include "infra/sha256_portable.h"

namespace vk {

class ChunkIndexer {
public:
    // Whether the index also carries the whole file's digest, a second hash over every byte: a launcher
    // cutting a copy it already has only compares chunks.
    enum class FileDigest { Make, Skip };

    explicit ChunkIndexer(FileDigest fileDigest = FileDigest::Make) : fileDigest_(fileDigest) {}

    void Add(const void* bytes, std::size_t length);
    // The index of everything added (fileSha256 empty with FileDigest::Skip); the indexer is then ready
    // for the next file.
    ChunkIndex Finish();

private:
    void EndChunk(std::uint32_t length);

    FileDigest fileDigest_;
    Chunker chunker_;
    Sha256Hasher chunkHasher_;
    Sha256Hasher fileHasher_;
    ChunkIndex index_;
};

}  // namespace vk

#pragma once
// The chunk indexes of the installation's large files, kept once fetched, so that a later update plans a
// file's rebuild without reading its old copy whole, and a repair fetches no index again. Each is the
// index blob exactly as a release named it, in "<install>\.vklauncher\chunk-indexes\<file digest>". A kept
// index is a hint and never a gate: what it says of an old copy is proved or disproved by the rebuilt
// file's digest, and one used as the new file's index must have the digest the release list gives it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/chunk_index_portable.h"
#include "engine/release_documents_portable.h"

namespace vk {

// Files from this size on keep their index: for smaller ones, cutting the old copy costs less than a
// request. Tests lower it.
inline std::uint64_t keptIndexMinFileSize = 64ull << 20;

class KeptChunkIndexes {
public:
    // installDir: the installation; nothing is kept when its metadata folder is reached through a link.
    explicit KeptChunkIndexes(const std::wstring& installDir);

    // The index kept for the file with this digest and size, when one is there and describes that file.
    std::optional<ChunkIndex> OfFile(const std::string& fileSha256, std::uint64_t fileSize) const;
    // The bytes kept for the file, when they are exactly the index blob `index`.
    std::optional<std::string> Blob(const std::string& fileSha256, const BlobRef& index) const;
    // Keeps the bytes of the file's index, already checked against their digest; a file too small to
    // keep one, or a failure to write, leaves nothing kept.
    void Keep(const ReleaseFile& file, const std::string& bytes) const;
    // Removes the indexes of the files for whose digest `installed` is false.
    void KeepOnly(const std::function<bool(const std::string& fileSha256)>& installed) const;

private:
    std::wstring folder_;  // empty: nothing is kept
};

}  // namespace vk

/*
 * Keeps fetched chunk index blobs in a folder under the installation's metadata, one file named by
 * each file's digest. The constructor leaves folder_ empty when that folder is reached through a
 * link, and every method then does nothing. OfFile and Blob return a kept file only when it
 * describes that file or matches the named blob. Keep writes atomically, and KeepOnly deletes the
 * indexes of digests no longer installed.
 */
#include "engine/kept_chunk_indexes.h"

#include <exception>

#include "engine/download_store.h"
#include "engine/install_layout.h"
#include "engine/links.h"
#include "infra/files.h"
#include "infra/paths.h"
#include "infra/sha256_portable.h"
#include "infra/text.h"

namespace vk {
namespace {

// An index is about 0.2 % of its file; a kept file larger than this is not one.
constexpr std::uint64_t kKeptIndexLimit = 256ull << 20;

}  // namespace

KeptChunkIndexes::KeptChunkIndexes(const std::wstring& installDir) {
    const std::wstring folder = JoinPath(kMetadataFolderName, kChunkIndexesFolder);
    if (LinkedComponent(installDir, folder).empty()) folder_ = JoinPath(installDir, folder);
}

std::optional<ChunkIndex> KeptChunkIndexes::OfFile(const std::string& fileSha256, std::uint64_t fileSize) const {
    if (folder_.empty()) return std::nullopt;
    // The name is the digest alone, so files with identical content share one kept index.
    const std::string bytes = ReadWholeFile(JoinPath(folder_, Utf8ToWide(fileSha256)), kKeptIndexLimit);
    try {
        ChunkIndex index = ParseChunkIndex(bytes);
        // Only indexes cut with the default chunking parameters count. One cut with other
        // parameters reads as none kept.
        if (index.chunking == ChunkingParameters{} && index.fileSize == fileSize && index.fileSha256 == fileSha256) {
            return index;
        }
    } catch (const std::exception&) {
        // Damaged or of another file: as if none were kept.
    }
    return std::nullopt;
}

std::optional<std::string> KeptChunkIndexes::Blob(const std::string& fileSha256, const BlobRef& index) const {
    if (folder_.empty()) return std::nullopt;
    std::string bytes = ReadWholeFile(JoinPath(folder_, Utf8ToWide(fileSha256)), kKeptIndexLimit);
    if (bytes.size() != index.size || Sha256Hex(bytes) != index.sha256) return std::nullopt;
    return bytes;
}

void KeptChunkIndexes::Keep(const ReleaseFile& file, const std::string& bytes) const {
    if (folder_.empty() || file.size < keptIndexMinFileSize) return;
    try {
        CreateDirectories(folder_);
        WriteFileAtomic(JoinPath(folder_, Utf8ToWide(file.sha256)), bytes);
    } catch (const std::exception&) {
        // Only a later update's speed depends on it.
    }
}

void KeptChunkIndexes::KeepOnly(const std::function<bool(const std::string& fileSha256)>& installed) const {
    if (folder_.empty()) return;
    for (const auto& [name, size] : ListStore(folder_)) {
        // Each stored name is taken as a digest, and the result of DeleteFileW is not checked.
        if (!installed(WideToUtf8(name))) DeleteFileW(JoinPath(folder_, name).c_str());
    }
}

}  // namespace vk

#include "engine/chunking_portable.h"

#include <algorithm>

namespace vk {
namespace {

// The bytes before this offset of a chunk never reach the hash: skipping them is most of the speed.
constexpr std::uint32_t kHashStart = kMinChunk - 64;
constexpr std::uint64_t kMaskBelowAverage = 0xFFFFull << 48;  // 16 bits: a cut about every 64 KiB
constexpr std::uint64_t kMaskFromAverage = 0xFFFull << 52;    // 12 bits: a cut about every 4 KiB

}  // namespace

// Runs the gear hash over bytes [i, end), checking `mask` after each byte (none: no check); returns
// whether it matched, with i just past the byte that matched, else at end. One tight loop per stretch
// of a chunk, with no test of the length inside, is most of the cutter's speed.
bool Chunker::Scan(const unsigned char* bytes, std::size_t& i, std::size_t end, std::uint64_t mask) {
    std::uint64_t hash = hash_;
    if (mask == 0) {
        for (; i < end; ++i) hash = (hash << 1) + kGear[bytes[i]];
        hash_ = hash;
        return false;
    }
    for (; i < end; ++i) {
        hash = (hash << 1) + kGear[bytes[i]];
        if ((hash & mask) == 0) {
            hash_ = hash;
            ++i;
            return true;
        }
    }
    hash_ = hash;
    return false;
}

Chunker::Step Chunker::Take(std::span<const unsigned char> piece) {
    const unsigned char* const bytes = piece.data();
    std::size_t i = 0;
    // Takes bytes up to the chunk length `upTo` (or the piece's end), checking `mask`; true when the
    // chunk ends with them.
    const auto stretch = [&](std::uint32_t upTo, std::uint64_t mask) {
        if (length_ >= upTo || i == piece.size()) return false;
        const std::size_t from = i;
        const std::size_t end = std::min<std::size_t>(piece.size(), i + (upTo - length_));
        const bool matched = Scan(bytes, i, end, mask);
        length_ += static_cast<std::uint32_t>(i - from);
        return matched;
    };
    // Bytes before the hash starts are only counted.
    if (length_ < kHashStart) {
        const std::size_t skip = std::min<std::size_t>(piece.size(), kHashStart - length_);
        i = skip;
        length_ += static_cast<std::uint32_t>(skip);
    }
    // Below the minimum length no mask matches; then the stricter mask, then the looser one up to the
    // maximum length, which ends the chunk whatever the hash.
    const bool ended = stretch(kMinChunk - 1, 0) || stretch(kAverageChunk - 1, kMaskBelowAverage) ||
                       stretch(kMaxChunk, kMaskFromAverage) || length_ == kMaxChunk;
    if (!ended) return {i, 0};
    const std::uint32_t length = length_;
    length_ = 0;
    hash_ = 0;
    return {i, length};
}

std::vector<std::uint32_t> ChunkLengths(std::span<const unsigned char> bytes) {
    std::vector<std::uint32_t> lengths;
    Chunker chunker;
    while (!bytes.empty()) {
        const Chunker::Step step = chunker.Take(bytes);
        if (step.ended != 0) lengths.push_back(step.ended);
        bytes = bytes.subspan(step.taken);
    }
    if (chunker.Pending() > 0) lengths.push_back(chunker.Pending());
    return lengths;
}

}  // namespace vk

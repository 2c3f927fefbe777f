#include "engine/delta_plan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vk {
namespace {

using Source = DeltaStep::Source;

// Where each distinct chunk of the old copy starts, by its digest (and length, which an index that
// is not what it claims could give otherwise). The keys are the old index's own texts, which outlive
// the table.
class OldChunks {
public:
    explicit OldChunks(const ChunkIndex& old) {
        offsets_.reserve(old.chunks.size());
        std::uint64_t offset = 0;
        for (const IndexedChunk& chunk : old.chunks) {
            offsets_.emplace(chunk.sha256, Place{offset, chunk.length});
            offset += chunk.length;
        }
    }

    // The offset of a chunk with this content, if the old copy has one.
    const std::uint64_t* Find(const IndexedChunk& chunk) const {
        const auto found = offsets_.find(chunk.sha256);
        return found == offsets_.end() || found->second.length != chunk.length ? nullptr : &found->second.offset;
    }

private:
    struct Place {
        std::uint64_t offset;
        std::uint32_t length;
    };

    std::unordered_map<std::string_view, Place> offsets_;
};

// Appends a step, joining it to the last when it continues it in the same source.
void Append(std::vector<DeltaStep>& steps, DeltaStep step) {
    if (!steps.empty()) {
        DeltaStep& last = steps.back();
        if (last.source == step.source && last.from + last.length == step.from) {
            last.length += step.length;
            return;
        }
    }
    steps.push_back(step);
}

// Copies between two fetches that add up to less than the merge gap are fetched with them.
std::vector<DeltaStep> MergeFetches(const std::vector<DeltaStep>& steps) {
    std::vector<DeltaStep> merged;
    std::uint64_t offset = 0;  // in the new file, where steps[i] starts
    for (std::size_t i = 0; i < steps.size();) {
        if (steps[i].source == Source::Remote) {
            Append(merged, steps[i]);
            offset += steps[i++].length;
            continue;
        }
        std::size_t end = i;  // the run of copies steps[i, end)
        std::uint64_t length = 0;
        for (; end < steps.size() && steps[end].source == Source::Local; ++end) length += steps[end].length;
        const bool between = i > 0 && end < steps.size();
        if (between && length < kDeltaMergeGap) {
            Append(merged, {Source::Remote, offset, length});
        } else {
            for (std::size_t k = i; k < end; ++k) Append(merged, steps[k]);
        }
        offset += length;
        i = end;
    }
    return merged;
}

// Where each chunk of the target comes from: a copy (from the old copy) or a fetch (from the blob).
std::vector<DeltaStep> ChunkSources(const ChunkIndex& old, const ChunkIndex& target) {
    const OldChunks local(old);
    std::vector<DeltaStep> sources;
    std::uint64_t offset = 0;
    for (const IndexedChunk& chunk : target.chunks) {
        const std::uint64_t* from = local.Find(chunk);
        sources.push_back(from != nullptr ? DeltaStep{Source::Local, *from, chunk.length}
                                          : DeltaStep{Source::Remote, offset, chunk.length});
        offset += chunk.length;
    }
    return sources;
}

// Looks for each run of fetched chunks in the old copy, chunk by chunk, forwards at the shift of the
// copy before the run and backwards at the shift of the copy after it: an edit that moved the data
// after it leaves that data's chunks at one shift, whichever boundaries the two cuttings chose. Each
// direction stops at the first chunk not found, so each fetched chunk is hashed at most twice.
void FindShiftedChunks(std::vector<DeltaStep>& sources, const ChunkIndex& target, const OldBytesDigest& oldDigest) {
    // A fetch's `from` is its offset in the new file; a copy's, its offset in the old copy.
    std::vector<std::int64_t> offsets;  // of each chunk in the new file
    std::int64_t offset = 0;
    for (const IndexedChunk& chunk : target.chunks) {
        offsets.push_back(offset);
        offset += chunk.length;
    }
    const auto found = [&](std::size_t i, std::size_t anchor) {
        const std::int64_t at = offsets[i] + static_cast<std::int64_t>(sources[anchor].from) - offsets[anchor];
        const IndexedChunk& chunk = target.chunks[i];
        if (at < 0 || oldDigest(static_cast<std::uint64_t>(at), chunk.length) != chunk.sha256) return false;
        sources[i] = {Source::Local, static_cast<std::uint64_t>(at), chunk.length};
        return true;
    };
    const auto isCopy = [&](std::size_t i) { return sources[i].source == Source::Local; };
    for (std::size_t first = 0; first < sources.size();) {
        if (isCopy(first)) {
            ++first;
            continue;
        }
        std::size_t end = first;  // the run of fetches [first, end)
        while (end < sources.size() && !isCopy(end)) ++end;
        std::size_t i = first;
        if (first > 0) {
            while (i < end && found(i, first - 1)) ++i;
        }
        if (end < sources.size()) {
            for (std::size_t k = end; k > i && found(k - 1, end);) --k;
        }
        first = end;
    }
}

}  // namespace

DeltaPlan PlanDelta(const ChunkIndex& old, const ChunkIndex& target, const OldBytesDigest& oldDigest) {
    std::vector<DeltaStep> sources = ChunkSources(old, target);
    if (oldDigest) FindShiftedChunks(sources, target, oldDigest);
    std::vector<DeltaStep> steps;
    for (const DeltaStep& source : sources) Append(steps, source);
    DeltaPlan plan;
    plan.steps = MergeFetches(steps);
    for (const DeltaStep& step : plan.steps) {
        if (step.source != Source::Remote) continue;
        plan.fetchBytes += step.length;
        ++plan.ranges;
    }
    return plan;
}

}  // namespace vk

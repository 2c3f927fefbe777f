#pragma once
// Changed files rebuilt in the download store from the player's old copies: each file's chunk index is
// fetched and checked (or taken from those kept), the old copy is cut with the same chunking (or its
// kept index stands for it), and the new file is assembled from the old copy's matching chunks and the
// rest of its whole blob fetched by range (engine/delta_plan.h), the pieces written at their places by
// several workers at once. A rebuilt file counts only when its SHA-256 is its digest, exactly as a
// downloaded blob; a file that cannot be rebuilt (index missing, damaged or of another file, a server
// that ignores ranges, bytes that do not check out) is left to the whole-file download. The old copies
// are only read. A stopped rebuild resumes: each chunk of the new file already in place, checked against
// the index, is kept.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/delta_plan.h"
#include "engine/download_budget.h"
#include "engine/kept_chunk_indexes.h"
#include "engine/progress.h"
#include "engine/release_documents_portable.h"
#include "infra/handles.h"
#include "infra/sha256_portable.h"

namespace vk {

class HttpSession;
class TransferBuffer;

// A file to rebuild: its entry (which names a chunk index) and its old copy in the installation.
struct DeltaCandidate {
    const ReleaseFile* file = nullptr;
    std::wstring oldCopy;
    // The digest the record gives the old copy, when nothing says otherwise: its kept chunk index
    // then stands for cutting it. Empty when unknown or in doubt.
    std::string oldSha256;
};

// A piece of a file being rebuilt: a step of its plan at its place in the new file.
struct PlacedStep {
    DeltaStep step;
    std::uint64_t at = 0;
};

// The chunk indexes of the installed files among `files` that keep one and have none kept, fetched
// (each checked against its digest) and kept for the next update; one that cannot be had is skipped,
// and a stop ends the fetching, never the update it follows.
void FetchIndexesToKeep(const std::string& baseUrl, const KeptChunkIndexes& kept,
                        const std::vector<const ReleaseFile*>& files, const std::atomic<bool>& stop);

class DeltaStage {
public:
    // limitBytesPerSecond 0: no speed limit.
    DeltaStage(std::string baseUrl, std::wstring downloadsDir, KeptChunkIndexes kept, UpdateProgress& progress,
               const std::atomic<bool>& stop, std::uint64_t limitBytesPerSecond = 0);

    // Fetches each candidate's index and cuts its old copy (or takes the kept ones), several at once,
    // counting the old copy's bytes into the progress and each file into filesDone; a file without a
    // usable plan (or one that would fetch as much as the whole blob) is not planned. Throws Cancelled
    // when stopped; never fails otherwise.
    void Plan(std::vector<DeltaCandidate> candidates);

    // The digests planned, with their sizes, and the bytes their ranges will fetch.
    std::map<std::string, std::uint64_t> Planned() const;
    std::uint64_t bytesToFetch() const;
    // The bytes of the indexes planning fetched for the files planned (kept ones are not fetched).
    std::uint64_t indexBytes() const;

    // Rebuilds the planned files, counting the fetched bytes into the progress and each file rebuilt into filesDone.
    // Returns the blobs (digest -> size) that could not be rebuilt and are to be fetched whole. Throws Cancelled
    // when stopped.
    std::map<std::string, std::uint64_t> Rebuild();

private:
    struct Work {
        DeltaCandidate candidate;
        bool planned = false;
        std::vector<PlacedStep> steps;  // what the rebuild has still to write
        std::uint64_t fetchBytes = 0;   // what its Remote steps fetch
        bool indexFetched = false;
        bool rebuilt = false;
    };

    // While a file is rebuilt. Its pieces are written side by side: the ranges by the download's workers,
    // the copies from the old copy in file order by one copier (writers of one file only wait for one
    // another). One hasher per file reads it back from the disk right behind them, up to its first
    // piece not yet written, and checks it once all are.
    struct Rebuilding {
        std::atomic<bool> failed{false};
        std::atomic<std::uint64_t> fetched{0};         // counted into the progress as it arrives
        std::unique_ptr<std::atomic<bool>[]> written;  // per step

        // Each piece written, a failure and the end of all writing are signalled to the hasher.
        std::mutex signal;
        std::condition_variable changed;

        // The hasher's own.
        Sha256Hasher hasher;
        std::uint64_t hashedTo = 0;
        std::size_t firstUnwritten = 0;
        UniqueHandle reader;
    };

    // Runs job(session, buffer, i) for i in [0, count) on as many workers as a download would use;
    // returns early when stopped, without throwing.
    void ForEach(std::size_t count, const std::function<void(HttpSession&, const TransferBuffer&, std::size_t)>& job);
    void PlanFile(HttpSession& session, const TransferBuffer& buffer, Work& work);
    // The new file's index: the kept one when it is the index the entry names, else fetched and kept.
    ChunkIndex TargetIndex(HttpSession& session, Work& work) const;
    // The old copy's chunks: its kept index when the record vouches for it, else cut from its bytes.
    ChunkIndex OldCopyIndex(const DeltaCandidate& candidate, HANDLE old, const TransferBuffer& buffer) const;
    // The path a file is rebuilt at: "<digest>.tmp" in the store.
    std::wstring BuildingPath(const ReleaseFile& file) const;
    // Fetches one range of the new file into it; throws when it cannot.
    void FetchStep(HttpSession& session, const TransferBuffer& buffer, const Work& work, const PlacedStep& placed,
                   Rebuilding& state);
    // Copies the file's pieces that come from its old copy, in file order; a failure fails the file.
    void CopyOldPieces(const TransferBuffer& buffer, const Work& work, Rebuilding& state) const;
    // Hashes the file behind its writers until every piece is written (then checks it) or no more will be.
    void HashBehindWriters(const TransferBuffer& buffer, Work& work, Rebuilding& state,
                           const std::atomic<bool>& writingOver);
    // Hashes the file from where its hashing stopped up to its first piece not yet written.
    void HashWritten(const TransferBuffer& buffer, const Work& work, Rebuilding& state) const;
    // Once no more pieces will be written: the file checked and given its complete name, or given up.
    void FinishFile(const TransferBuffer& buffer, Work& work, Rebuilding& state);

    const std::string baseUrl_;
    const std::wstring downloadsDir_;
    const KeptChunkIndexes kept_;
    UpdateProgress& progress_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<DownloadBudget> budget_;  // none without a speed limit
    std::vector<Work> work_;
};

}  // namespace vk

#pragma once
// Changed files rebuilt in the download store from the player's old copies: each file's chunk index is
// fetched and checked, the old copy is cut with the same chunking, and the new file is assembled in
// order from the old copy's matching chunks and the rest of its whole blob fetched by range
// (engine/delta_plan.h). A rebuilt file counts only when its SHA-256 is its digest, exactly as a
// downloaded blob; a file that cannot be rebuilt (index missing, damaged or of another file, a server
// that ignores ranges, bytes that do not check out) is left to the whole-file download. The old copies
// are only read. A stopped rebuild resumes: the chunks it had written in order, each checked against the
// index, are kept.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/delta_plan.h"
#include "engine/download_budget.h"
#include "engine/progress.h"
#include "engine/release_documents_portable.h"

namespace vk {

class HttpSession;
class TransferBuffer;

// A file to rebuild: its entry (which names a chunk index) and its old copy in the installation.
struct DeltaCandidate {
    const ReleaseFile* file = nullptr;
    std::wstring oldCopy;
};

class DeltaStage {
public:
    // limitBytesPerSecond 0: no speed limit.
    DeltaStage(std::string baseUrl, std::wstring downloadsDir, UpdateProgress& progress, const std::atomic<bool>& stop,
               std::uint64_t limitBytesPerSecond = 0);

    // Fetches each candidate's index and cuts its old copy, several at once, counting the bytes read
    // into the progress and each file into filesDone; a file without a usable plan (or one that would
    // fetch as much as the whole blob) is not planned. Throws Cancelled when stopped; never fails
    // otherwise.
    void Plan(std::vector<DeltaCandidate> candidates);

    // The digests planned, with their sizes, and the bytes their ranges will fetch.
    std::map<std::string, std::uint64_t> Planned() const;
    std::uint64_t bytesToFetch() const;
    // The bytes of the indexes of the files planned, which planning fetched.
    std::uint64_t indexBytes() const;

    // Rebuilds the planned files, several at once, counting the fetched bytes into the progress and
    // each file rebuilt into filesDone. Returns the blobs (digest -> size) that could not be rebuilt and
    // are to be fetched whole. Throws Cancelled when stopped.
    std::map<std::string, std::uint64_t> Rebuild();

private:
    struct Work {
        DeltaCandidate candidate;
        std::optional<DeltaPlan> plan;  // from `kept` on
        std::uint64_t kept = 0;         // bytes at the start of the file that a stopped rebuild left, checked
        bool rebuilt = false;
    };

    // Runs job(session, buffer, i) for every work item on as many workers as a download would use.
    void ForEachWork(const std::function<void(HttpSession&, const TransferBuffer&, Work&)>& job);
    void PlanFile(HttpSession& session, const TransferBuffer& buffer, Work& work);
    void RebuildFile(HttpSession& session, const TransferBuffer& buffer, Work& work);
    // The path a file is rebuilt at: "<digest>.tmp" in the store.
    std::wstring BuildingPath(const ReleaseFile& file) const;
    // Writes the new file in order into `building`, after what was kept; throws when it cannot.
    void Assemble(HttpSession& session, const TransferBuffer& buffer, const Work& work, const std::wstring& building,
                  std::uint64_t& fetched);

    const std::string baseUrl_;
    const std::wstring downloadsDir_;
    UpdateProgress& progress_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<DownloadBudget> budget_;  // none without a speed limit
    std::vector<Work> work_;
};

}  // namespace vk

#include "engine/delta_rebuild.h"

#include <windows.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/chunk_index_portable.h"
#include "engine/chunk_indexer_portable.h"
#include "engine/connection_watch.h"
#include "engine/delta_plan.h"
#include "engine/download_store.h"
#include "engine/links.h"
#include "engine/store_layout_portable.h"
#include "infra/errors.h"
#include "infra/files.h"
#include "infra/handles.h"
#include "infra/http.h"
#include "infra/paths.h"
#include "infra/sha256.h"
#include "infra/sha256_portable.h"
#include "infra/text.h"

namespace vk {

namespace {

// The failures below never reach the player: each sends the file to the whole-file download.
[[noreturn]] void GiveUp(const char* why) { throw std::runtime_error(why); }

// The bytes of a chunk index blob, exactly as the list pins them.
std::string FetchIndexBytes(HttpSession& session, const std::string& baseUrl, const BlobRef& blob) {
    HttpResponse response = HttpGetToMemory(session, StoreUrl(baseUrl, BlobAddress(blob.sha256)));
    if (response.status != 200 || response.body.size() != blob.size || Sha256Hex(response.body) != blob.sha256) {
        GiveUp("the chunk index is not the one the release names");
    }
    return std::move(response.body);
}

// The index in the bytes, when it is an index of this very file cut with this launcher's chunking.
ChunkIndex IndexOfFile(const std::string& bytes, const ReleaseFile& file) {
    ChunkIndex index = ParseChunkIndex(bytes);
    if (index.chunking != ChunkingParameters{} || index.fileSize != file.size || index.fileSha256 != file.sha256) {
        GiveUp("the chunk index describes another file");
    }
    return index;
}

UniqueHandle OpenOldCopy(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError("读取失败 " + WideToUtf8(path));
    return file;
}

// Reads up to `length` bytes at the file's position into the buffer; 0 at the end.
DWORD ReadSome(HANDLE file, const std::wstring& path, const TransferBuffer& buffer, std::uint64_t length) {
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>(length, TransferBuffer::size()));
    if (!ReadFile(file, buffer.data(), wanted, &read, nullptr)) ThrowLastError("读取失败 " + WideToUtf8(path));
    return read;
}

// The old copy cut and hashed as the publisher cut the new file; each piece read is counted.
ChunkIndex IndexOldCopy(HANDLE file, const std::wstring& path, const TransferBuffer& buffer,
                        const std::atomic<bool>& stop, std::atomic<std::uint64_t>& counted) {
    ChunkIndexer indexer(ChunkIndexer::FileDigest::Skip);
    for (;;) {
        if (stop.load()) throw Cancelled();
        const DWORD read = ReadSome(file, path, buffer, TransferBuffer::size());
        if (read == 0) return indexer.Finish();
        indexer.Add(buffer.data(), read);
        counted += read;
    }
}

void SeekTo(HANDLE file, const std::wstring& path, std::uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) ThrowLastError("读取失败 " + WideToUtf8(path));
}

// The digest of the old copy's bytes [offset, offset + length), "" when it ends before.
std::string DigestOfOldBytes(HANDLE file, const std::wstring& path, const TransferBuffer& buffer, std::uint64_t offset,
                             std::uint32_t length) {
    SeekTo(file, path, offset);
    Sha256Hasher hasher;
    for (std::uint64_t left = length; left > 0;) {
        const DWORD read = ReadSome(file, path, buffer, left);
        if (read == 0) return {};
        hasher.Add(buffer.data(), read);
        left -= read;
    }
    return hasher.Finish();
}

// The file a rebuild writes into, at the new file's size: what a stopped rebuild left in it stays.
bool PrepareBuilding(const std::wstring& path, std::uint64_t size) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    return file && SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

// Which chunks of the index a stopped rebuild left in place in the file, each checked by its digest.
// None when there is no file.
std::vector<bool> ChunksInPlace(const std::wstring& path, const ChunkIndex& target, const TransferBuffer& buffer,
                                const std::atomic<bool>& stop) {
    std::vector<bool> inPlace(target.chunks.size(), false);
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return inPlace;
    Sha256Hasher hasher;
    for (std::size_t i = 0; i < target.chunks.size(); ++i) {
        if (stop.load()) throw Cancelled();
        for (std::uint64_t left = target.chunks[i].length; left > 0;) {
            const DWORD read = ReadSome(file.get(), path, buffer, left);
            if (read == 0) return inPlace;
            hasher.Add(buffer.data(), read);
            left -= read;
        }
        inPlace[i] = hasher.Finish() == target.chunks[i].sha256;
    }
    return inPlace;
}

// The pieces of the plan that write chunks not yet in place, each at its offset in the new file; the
// pieces of a step that continue one another stay one.
std::vector<PlacedStep> StepsToWrite(const DeltaPlan& plan, const ChunkIndex& target,
                                     const std::vector<bool>& inPlace) {
    std::vector<PlacedStep> steps;
    std::uint64_t at = 0;   // where the step starts in the new file
    std::size_t chunk = 0;  // the first chunk the step writes
    for (const DeltaStep& step : plan.steps) {
        for (std::uint64_t done = 0; done < step.length; done += target.chunks[chunk++].length) {
            if (chunk == target.chunks.size()) GiveUp("the plan does not follow the index");
            if (inPlace[chunk]) continue;
            const std::uint32_t length = target.chunks[chunk].length;
            if (!steps.empty()) {
                PlacedStep& last = steps.back();
                if (last.step.source == step.source && last.at + last.step.length == at + done &&
                    last.step.from + last.step.length == step.from + done) {
                    last.step.length += length;
                    continue;
                }
            }
            steps.push_back({{step.source, step.from + done, length}, at + done});
        }
        at += step.length;
    }
    return steps;
}

// Runs `change` under the file's signal lock and wakes its hasher, which never misses it then.
template <typename Rebuilding, typename Change>
void Signal(Rebuilding& state, Change change) {
    {
        std::lock_guard<std::mutex> lock(state.signal);
        change();
    }
    state.changed.notify_all();
}

// Threads that each run `body`, joined at the latest when this goes. A thread that cannot be started,
// or whose body fails, leaves its share to the others; what none of them does is fetched whole.
class WorkerThreads {
public:
    WorkerThreads(unsigned count, const std::function<void()>& body) {
        try {
            for (unsigned i = 0; i < count; ++i) {
                threads_.emplace_back([body] {
                    try {
                        body();
                    } catch (const std::exception&) {
                    }
                });
            }
        } catch (const std::system_error&) {
        }
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { Join(); }

    void Join() {
        for (std::thread& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

private:
    std::vector<std::thread> threads_;
};

}  // namespace

void FetchIndexesToKeep(const std::string& baseUrl, const KeptChunkIndexes& kept,
                        const std::vector<const ReleaseFile*>& files, const std::atomic<bool>& stop) {
    std::optional<HttpSession> session;
    for (const ReleaseFile* file : files) {
        if (stop.load()) return;
        if (!file->chunks || file->size < keptIndexMinFileSize || kept.Blob(file->sha256, *file->chunks)) continue;
        try {
            if (!session) session.emplace();
            const std::string bytes = FetchIndexBytes(*session, baseUrl, *file->chunks);
            IndexOfFile(bytes, *file);
            kept.Keep(*file, bytes);
        } catch (const std::exception&) {
            // The next update cuts the old copy instead.
        }
    }
}

DeltaStage::DeltaStage(std::string baseUrl, std::wstring downloadsDir, KeptChunkIndexes kept, UpdateProgress& progress,
                       const std::atomic<bool>& stop, std::uint64_t limitBytesPerSecond)
    : baseUrl_(std::move(baseUrl)),
      downloadsDir_(std::move(downloadsDir)),
      kept_(std::move(kept)),
      progress_(progress),
      stop_(stop) {
    if (limitBytesPerSecond != 0) budget_ = std::make_unique<DownloadBudget>(limitBytesPerSecond);
}

void DeltaStage::ForEach(std::size_t count,
                         const std::function<void(HttpSession&, const TransferBuffer&, std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    WorkerThreads workers(DownloadWorkerCount(count, std::thread::hardware_concurrency()), [&] {
        HttpSession session;
        const TransferBuffer buffer;
        for (std::size_t i = next++; i < count && !stop_.load(); i = next++) job(session, buffer, i);
    });
}

void DeltaStage::Plan(std::vector<DeltaCandidate> candidates) {
    work_.clear();
    for (DeltaCandidate& candidate : candidates) work_.emplace_back().candidate = std::move(candidate);
    ForEach(work_.size(), [this](HttpSession& session, const TransferBuffer& buffer, std::size_t i) {
        PlanFile(session, buffer, work_[i]);
    });
    if (stop_.load()) throw Cancelled();
}

std::map<std::string, std::uint64_t> DeltaStage::Planned() const {
    std::map<std::string, std::uint64_t> planned;
    for (const Work& work : work_) {
        if (work.planned) planned.emplace(work.candidate.file->sha256, work.candidate.file->size);
    }
    return planned;
}

std::uint64_t DeltaStage::bytesToFetch() const {
    std::uint64_t bytes = 0;
    for (const Work& work : work_) bytes += work.fetchBytes;
    return bytes;
}

std::wstring DeltaStage::BuildingPath(const ReleaseFile& file) const {
    return JoinPath(downloadsDir_, Utf8ToWide(file.sha256)) + L".tmp";
}

std::uint64_t DeltaStage::indexBytes() const {
    std::uint64_t bytes = 0;
    for (const Work& work : work_) {
        if (work.planned && work.indexFetched) bytes += work.candidate.file->chunks->size;
    }
    return bytes;
}

std::map<std::string, std::uint64_t> DeltaStage::Rebuild() {
    std::vector<Rebuilding> states(work_.size());
    std::vector<std::size_t> files;                            // in file order
    std::vector<std::size_t> withCopies;                       // the files with pieces from their old copy
    std::vector<std::pair<std::size_t, std::size_t>> fetches;  // work, step
    for (std::size_t i = 0; i < work_.size(); ++i) {
        const Work& work = work_[i];
        if (!work.planned) continue;
        if (!PrepareBuilding(BuildingPath(*work.candidate.file), work.candidate.file->size)) states[i].failed = true;
        states[i].written = std::make_unique<std::atomic<bool>[]>(work.steps.size());
        files.push_back(i);
        bool copies = false;
        for (std::size_t step = 0; step < work.steps.size(); ++step) {
            if (work.steps[step].step.source == DeltaStep::Source::Remote) {
                fetches.emplace_back(i, step);
            } else {
                copies = true;
            }
        }
        if (copies) withCopies.push_back(i);
    }

    // Hashing and copying each take a processor; what is left of them copies other files.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const auto hasherCount = static_cast<unsigned>(std::min<std::size_t>(files.size(), std::max(1u, processors / 2)));
    const auto copierCount =
        static_cast<unsigned>(std::min<std::size_t>(withCopies.size(), std::max(1u, processors - hasherCount)));
    std::atomic<bool> writingOver{false};
    std::atomic<std::size_t> nextFile{0};
    WorkerThreads hashers(hasherCount, [&] {
        const TransferBuffer buffer;
        for (std::size_t f = nextFile++; f < files.size(); f = nextFile++) {
            HashBehindWriters(buffer, work_[files[f]], states[files[f]], writingOver);
        }
    });
    {
        std::atomic<std::size_t> nextCopies{0};
        WorkerThreads copiers(copierCount, [&] {
            const TransferBuffer buffer;
            for (std::size_t c = nextCopies++; c < withCopies.size() && !stop_.load(); c = nextCopies++) {
                CopyOldPieces(buffer, work_[withCopies[c]], states[withCopies[c]]);
            }
        });
        ForEach(fetches.size(), [&](HttpSession& session, const TransferBuffer& buffer, std::size_t task) {
            const auto [i, step] = fetches[task];
            Rebuilding& state = states[i];
            if (state.failed.load()) return;
            try {
                FetchStep(session, buffer, work_[i], work_[i].steps[step], state);
                Signal(state, [&] { state.written[step] = true; });
            } catch (const Cancelled&) {
                // what was written stays for the next run, which keeps the chunks that check out
            } catch (const std::exception&) {
                Signal(state, [&] { state.failed = true; });
            }
        });
    }
    writingOver = true;
    for (Rebuilding& state : states) Signal(state, [] {});
    hashers.Join();
    if (stop_.load()) throw Cancelled();

    std::map<std::string, std::uint64_t> whole;
    for (const Work& work : work_) {
        if (work.planned && !work.rebuilt) whole.emplace(work.candidate.file->sha256, work.candidate.file->size);
    }
    return whole;
}

void DeltaStage::PlanFile(HttpSession& session, const TransferBuffer& buffer, Work& work) {
    const ReleaseFile& file = *work.candidate.file;
    try {
        const ChunkIndex target = TargetIndex(session, work);
        const UniqueHandle old = OpenOldCopy(work.candidate.oldCopy);
        const ChunkIndex oldIndex = OldCopyIndex(work.candidate, old.get(), buffer);
        const DeltaPlan plan = PlanDelta(oldIndex, target, [&](std::uint64_t offset, std::uint32_t length) {
            return DigestOfOldBytes(old.get(), work.candidate.oldCopy, buffer, offset, length);
        });
        // With nothing to reuse, the whole blob in 8 MiB segments on every connection is quicker.
        if (plan.fetchBytes >= file.size) return;
        // A link planted in the store is never written through: such a file is fetched whole.
        const std::wstring building = BuildingPath(file);
        if (IsLink(building, GetFileAttributesW(building.c_str()))) return;
        work.steps = StepsToWrite(plan, target, ChunksInPlace(building, target, buffer, stop_));
        for (const PlacedStep& placed : work.steps) {
            if (placed.step.source == DeltaStep::Source::Remote) work.fetchBytes += placed.step.length;
        }
        work.planned = true;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // No plan: the file is fetched whole.
    }
    ++progress_.filesDone;
}

ChunkIndex DeltaStage::TargetIndex(HttpSession& session, Work& work) const {
    const ReleaseFile& file = *work.candidate.file;
    if (const std::optional<std::string> kept = kept_.Blob(file.sha256, *file.chunks)) return IndexOfFile(*kept, file);
    const std::string bytes = FetchIndexBytes(session, baseUrl_, *file.chunks);
    work.indexFetched = true;
    ChunkIndex index = IndexOfFile(bytes, file);
    kept_.Keep(file, bytes);
    return index;
}

ChunkIndex DeltaStage::OldCopyIndex(const DeltaCandidate& candidate, HANDLE old, const TransferBuffer& buffer) const {
    if (!candidate.oldSha256.empty()) {
        const std::uint64_t size = FileSizeOf(candidate.oldCopy);
        if (std::optional<ChunkIndex> kept = kept_.OfFile(candidate.oldSha256, size)) {
            progress_.bytesDone += size;
            return std::move(*kept);
        }
    }
    return IndexOldCopy(old, candidate.oldCopy, buffer, stop_, progress_.bytesDone);
}

void DeltaStage::FetchStep(HttpSession& session, const TransferBuffer& buffer, const Work& work,
                           const PlacedStep& placed, Rebuilding& state) {
    const ReleaseFile& file = *work.candidate.file;
    const DeltaStep& step = placed.step;
    // The download's speed limit holds here too; a range whose server stalls gives the file up to the
    // whole-file download, which resumes stalled ranges.
    RangeWatch watch;
    watch.idleLimitMs = stallLimits.idleMs;
    if (budget_) watch.largestRead = budget_->LargestRead();
    watch.received = [this](std::size_t bytes) {
        if (budget_) budget_->Spend(bytes);
        return true;
    };
    const auto received = [&](std::span<const unsigned char> block) {
        state.fetched += block.size();
        progress_.bytesDone += block.size();
    };
    DownloadRange(session, StoreUrl(baseUrl_, BlobAddress(file.sha256)), BuildingPath(file), step.from,
                  step.from + step.length - 1, file.size, &stop_, received, buffer, watch);
}

void DeltaStage::CopyOldPieces(const TransferBuffer& buffer, const Work& work, Rebuilding& state) const {
    const std::wstring& oldPath = work.candidate.oldCopy;
    const std::wstring building = BuildingPath(*work.candidate.file);
    try {
        const UniqueHandle old = OpenOldCopy(oldPath);
        const UniqueHandle out(CreateFileW(building.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) ThrowLastError("无法写入 " + WideToUtf8(building));
        for (std::size_t i = 0; i < work.steps.size() && !state.failed.load(); ++i) {
            const PlacedStep& placed = work.steps[i];
            if (placed.step.source != DeltaStep::Source::Local) continue;
            SeekTo(old.get(), oldPath, placed.step.from);
            SeekTo(out.get(), building, placed.at);
            for (std::uint64_t left = placed.step.length; left > 0;) {
                if (stop_.load()) throw Cancelled();
                const DWORD read = ReadSome(old.get(), oldPath, buffer, left);
                if (read == 0) GiveUp("the old copy changed since it was planned");
                WriteAll(out.get(), buffer.data(), read, "写入失败（磁盘已满？）" + WideToUtf8(building));
                left -= read;
            }
            Signal(state, [&] { state.written[i] = true; });
        }
    } catch (const Cancelled&) {
        // what was written stays for the next run, which keeps the chunks that check out
    } catch (const std::exception&) {
        Signal(state, [&] { state.failed = true; });
    }
}

void DeltaStage::HashBehindWriters(const TransferBuffer& buffer, Work& work, Rebuilding& state,
                                   const std::atomic<bool>& writingOver) {
    try {
        for (;;) {
            HashWritten(buffer, work, state);
            if (state.firstUnwritten == work.steps.size() || state.failed.load()) break;
            std::unique_lock<std::mutex> lock(state.signal);
            state.changed.wait(lock, [&] {
                return state.written[state.firstUnwritten].load() || state.failed.load() || writingOver.load();
            });
            if (stop_.load()) throw Cancelled();
            if (!state.written[state.firstUnwritten].load()) break;  // a piece that will not come
        }
        FinishFile(buffer, work, state);
    } catch (const Cancelled&) {
        state.reader.reset();  // what was written stays for the next run
    } catch (const std::exception&) {
        state.failed = true;
        FinishFile(buffer, work, state);
    }
}

void DeltaStage::HashWritten(const TransferBuffer& buffer, const Work& work, Rebuilding& state) const {
    const std::wstring building = BuildingPath(*work.candidate.file);
    for (;;) {
        while (state.firstUnwritten < work.steps.size() && state.written[state.firstUnwritten].load()) {
            ++state.firstUnwritten;
        }
        const std::uint64_t writtenTo =
            state.firstUnwritten < work.steps.size() ? work.steps[state.firstUnwritten].at : work.candidate.file->size;
        if (writtenTo <= state.hashedTo) return;
        if (!state.reader) {
            state.reader.reset(CreateFileW(building.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            if (!state.reader) ThrowLastError("读取失败 " + WideToUtf8(building));
            SeekTo(state.reader.get(), building, state.hashedTo);
        }
        while (state.hashedTo < writtenTo) {
            if (stop_.load()) throw Cancelled();
            const DWORD read = ReadSome(state.reader.get(), building, buffer, writtenTo - state.hashedTo);
            if (read == 0) GiveUp("the rebuilt file ends early");
            state.hasher.Add(buffer.data(), read);
            state.hashedTo += read;
        }
    }
}

// The file is written as "<digest>.tmp" and renamed to the complete blob's name once checked, so the
// download stage never sees a rebuild that did not check out.
void DeltaStage::FinishFile(const TransferBuffer& buffer, Work& work, Rebuilding& state) {
    const ReleaseFile& file = *work.candidate.file;
    const std::wstring building = BuildingPath(file);
    try {
        if (state.failed.load()) GiveUp("a piece could not be written");
        // Every other worker is done with the file: each hashes before it counts its piece done.
        HashWritten(buffer, work, state);
        state.reader.reset();  // before the file is renamed
        if (state.hashedTo != file.size || state.hasher.Finish() != file.sha256) {
            GiveUp("the rebuilt file does not match its digest");
        }
        const std::wstring complete = JoinPath(downloadsDir_, Utf8ToWide(file.sha256));
        if (!MoveFileExW(building.c_str(), complete.c_str(), MOVEFILE_REPLACE_EXISTING)) GiveUp("cannot keep it");
        work.rebuilt = true;
        ++progress_.filesDone;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // Fetched whole instead, which the whole-file download counts.
        progress_.bytesDone -= state.fetched.load();
        progress_.bytesTotal -= work.fetchBytes;
        state.reader.reset();
        DeleteFileW(building.c_str());
    }
}

}  // namespace vk

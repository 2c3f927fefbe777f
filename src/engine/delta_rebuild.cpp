#include "engine/delta_rebuild.h"

#include <windows.h>

#include <algorithm>
#include <span>
#include <stdexcept>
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

// The index the entry names, exactly as the list pins it, and an index of this very file cut with
// this launcher's chunking.
ChunkIndex FetchIndex(HttpSession& session, const std::string& baseUrl, const ReleaseFile& file) {
    const BlobRef& blob = *file.chunks;
    const HttpResponse response = HttpGetToMemory(session, StoreUrl(baseUrl, BlobAddress(blob.sha256)));
    if (response.status != 200 || response.body.size() != blob.size || Sha256Hex(response.body) != blob.sha256) {
        GiveUp("the chunk index is not the one the release names");
    }
    ChunkIndex index = ParseChunkIndex(response.body);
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
    ChunkIndexer indexer;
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

// The length of the longest run of whole chunks at the start of the file whose bytes are the index's
// chunks: what a stopped rebuild had written in order. 0 when there is no file.
std::uint64_t CheckedPrefix(const std::wstring& path, const ChunkIndex& target, const TransferBuffer& buffer,
                            const std::atomic<bool>& stop) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    const std::uint64_t size = FileSizeOf(path);
    std::uint64_t prefix = 0;
    Sha256Hasher hasher;
    for (const IndexedChunk& chunk : target.chunks) {
        if (stop.load()) throw Cancelled();
        if (size - prefix < chunk.length) break;
        for (std::uint64_t left = chunk.length; left > 0;) {
            const DWORD read = ReadSome(file.get(), path, buffer, left);
            if (read == 0) return prefix;
            hasher.Add(buffer.data(), read);
            left -= read;
        }
        if (hasher.Finish() != chunk.sha256) break;
        prefix += chunk.length;
    }
    return prefix;
}

// The steps of the plan past the first `kept` bytes of the new file.
DeltaPlan Remaining(const DeltaPlan& plan, std::uint64_t kept) {
    DeltaPlan rest;
    std::uint64_t position = 0;
    for (const DeltaStep& step : plan.steps) {
        const std::uint64_t end = position + step.length;
        if (end > kept) {
            const std::uint64_t skipped = kept > position ? kept - position : 0;
            rest.steps.push_back({step.source, step.from + skipped, step.length - skipped});
            if (step.source == DeltaStep::Source::Remote) {
                rest.fetchBytes += step.length - skipped;
                ++rest.ranges;
            }
        }
        position = end;
    }
    return rest;
}

}  // namespace

DeltaStage::DeltaStage(std::string baseUrl, std::wstring downloadsDir, UpdateProgress& progress,
                       const std::atomic<bool>& stop, std::uint64_t limitBytesPerSecond)
    : baseUrl_(std::move(baseUrl)), downloadsDir_(std::move(downloadsDir)), progress_(progress), stop_(stop) {
    if (limitBytesPerSecond != 0) budget_ = std::make_unique<DownloadBudget>(limitBytesPerSecond);
}

void DeltaStage::ForEachWork(const std::function<void(HttpSession&, const TransferBuffer&, Work&)>& job) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        try {
            HttpSession session;
            const TransferBuffer buffer;
            for (std::size_t i = next++; i < work_.size() && !stop_.load(); i = next++) job(session, buffer, work_[i]);
        } catch (const std::exception&) {
            // A stop, or a worker that cannot start: what it would have taken goes to the others, or
            // is fetched whole.
        }
    };
    std::vector<std::thread> workers;
    const unsigned count = DownloadWorkerCount(work_.size(), std::thread::hardware_concurrency());
    try {
        for (unsigned i = 0; i < count; ++i) workers.emplace_back(worker);
    } catch (const std::exception&) {
        // Fewer workers: the ones started take every file.
    }
    for (std::thread& thread : workers) thread.join();
    if (stop_.load()) throw Cancelled();
}

void DeltaStage::Plan(std::vector<DeltaCandidate> candidates) {
    work_.clear();
    for (DeltaCandidate& candidate : candidates) work_.push_back({std::move(candidate), std::nullopt, false});
    ForEachWork(
        [this](HttpSession& session, const TransferBuffer& buffer, Work& work) { PlanFile(session, buffer, work); });
}

std::map<std::string, std::uint64_t> DeltaStage::Planned() const {
    std::map<std::string, std::uint64_t> planned;
    for (const Work& work : work_) {
        if (work.plan) planned.emplace(work.candidate.file->sha256, work.candidate.file->size);
    }
    return planned;
}

std::uint64_t DeltaStage::bytesToFetch() const {
    std::uint64_t bytes = 0;
    for (const Work& work : work_) {
        if (work.plan) bytes += work.plan->fetchBytes;
    }
    return bytes;
}

std::wstring DeltaStage::BuildingPath(const ReleaseFile& file) const {
    return JoinPath(downloadsDir_, Utf8ToWide(file.sha256)) + L".tmp";
}

std::uint64_t DeltaStage::indexBytes() const {
    std::uint64_t bytes = 0;
    for (const Work& work : work_) {
        if (work.plan) bytes += work.candidate.file->chunks->size;
    }
    return bytes;
}

std::map<std::string, std::uint64_t> DeltaStage::Rebuild() {
    ForEachWork([this](HttpSession& session, const TransferBuffer& buffer, Work& work) {
        if (work.plan) RebuildFile(session, buffer, work);
    });
    std::map<std::string, std::uint64_t> whole;
    for (const Work& work : work_) {
        if (work.plan && !work.rebuilt) whole.emplace(work.candidate.file->sha256, work.candidate.file->size);
    }
    return whole;
}

void DeltaStage::PlanFile(HttpSession& session, const TransferBuffer& buffer, Work& work) {
    const ReleaseFile& file = *work.candidate.file;
    try {
        const ChunkIndex target = FetchIndex(session, baseUrl_, file);
        const UniqueHandle old = OpenOldCopy(work.candidate.oldCopy);
        const ChunkIndex oldIndex = IndexOldCopy(old.get(), work.candidate.oldCopy, buffer, stop_, progress_.bytesDone);
        const DeltaPlan plan = PlanDelta(oldIndex, target, [&](std::uint64_t offset, std::uint32_t length) {
            return DigestOfOldBytes(old.get(), work.candidate.oldCopy, buffer, offset, length);
        });
        // With nothing to reuse, the whole blob in 8 MiB segments on every connection is quicker.
        if (plan.fetchBytes >= file.size) return;
        // A link planted in the store is never written through: such a file is fetched whole.
        const std::wstring building = BuildingPath(file);
        if (IsLink(building, GetFileAttributesW(building.c_str()))) return;
        work.kept = CheckedPrefix(building, target, buffer, stop_);
        work.plan = Remaining(plan, work.kept);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // No plan: the file is fetched whole.
    }
    ++progress_.filesDone;
}

// The new file is written in order into "<digest>.tmp", checked, and renamed to the complete blob's
// name, so the download stage never sees a rebuild that did not check out.
void DeltaStage::RebuildFile(HttpSession& session, const TransferBuffer& buffer, Work& work) {
    const ReleaseFile& file = *work.candidate.file;
    const std::wstring complete = JoinPath(downloadsDir_, Utf8ToWide(file.sha256));
    const std::wstring building = BuildingPath(file);
    std::uint64_t fetched = 0;  // counted into the progress as it arrives
    try {
        Assemble(session, buffer, work, building, fetched);
        if (!MoveFileExW(building.c_str(), complete.c_str(), MOVEFILE_REPLACE_EXISTING)) GiveUp("cannot keep it");
        work.rebuilt = true;
        ++progress_.filesDone;
    } catch (const Cancelled&) {
        // What was written stays for the next run, which keeps the chunks that check out.
        progress_.bytesDone -= fetched;
        throw;
    } catch (const std::exception&) {
        // Fetched whole instead, which the whole-file download counts.
        progress_.bytesDone -= fetched;
        progress_.bytesTotal -= work.plan->fetchBytes;
        DeleteFileW(building.c_str());
    }
}

void DeltaStage::Assemble(HttpSession& session, const TransferBuffer& buffer, const Work& work,
                          const std::wstring& building, std::uint64_t& fetched) {
    const ReleaseFile& file = *work.candidate.file;
    const std::wstring& oldPath = work.candidate.oldCopy;
    const UniqueHandle old = OpenOldCopy(oldPath);
    const UniqueHandle out(CreateFileW(building.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) ThrowLastError("无法写入 " + WideToUtf8(building));
    SeekTo(out.get(), building, work.kept);
    if (!SetEndOfFile(out.get())) ThrowLastError("无法写入 " + WideToUtf8(building));
    const std::string url = StoreUrl(baseUrl_, BlobAddress(file.sha256));
    // The download's speed limit holds here too; a range whose server stalls gives the file up to the
    // whole-file download, which resumes stalled ranges.
    RangeWatch watch;
    watch.idleLimitMs = stallLimits.idleMs;
    if (budget_) watch.largestRead = budget_->LargestRead();
    watch.received = [this](std::size_t bytes) {
        if (budget_) budget_->Spend(bytes);
        return true;
    };
    std::uint64_t position = work.kept;  // in the new file; each step continues it
    for (const DeltaStep& step : work.plan->steps) {
        if (stop_.load()) throw Cancelled();
        if (step.source == DeltaStep::Source::Remote) {
            const auto received = [&](std::span<const unsigned char> block) {
                fetched += block.size();
                progress_.bytesDone += block.size();
            };
            DownloadRange(session, url, out.get(), building, step.from, step.from + step.length - 1, file.size, &stop_,
                          received, buffer, watch);
        } else {
            SeekTo(old.get(), oldPath, step.from);
            SeekTo(out.get(), building, position);
            for (std::uint64_t left = step.length; left > 0;) {
                const DWORD read = ReadSome(old.get(), oldPath, buffer, left);
                if (read == 0) GiveUp("the old copy changed since it was planned");
                WriteAll(out.get(), buffer.data(), read, "写入失败（磁盘已满？）" + WideToUtf8(building));
                left -= read;
            }
        }
        position += step.length;
    }
    SeekTo(out.get(), building, 0);
    const std::string digest = FileHasher({buffer.data(), buffer.size()}).HashOpenFile(out.get(), building, &stop_);
    if (digest != file.sha256) GiveUp("the rebuilt file does not match its digest");
}

}  // namespace vk

// Updates that rebuild a changed package from the installed old copy and ranges of its new blob, against
// nginx. Each test serves its own copy of the store "game-delta" (tests/support/make_test_stores.py),
// so that it may damage it and find its own requests in the access log.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "engine/chunk_index_portable.h"
#include "engine/delta_rebuild.h"
#include "engine/install_scan.h"
#include "engine/kept_chunk_indexes.h"
#include "engine/updater.h"
#include "infra/errors.h"
#include "infra/files.h"
#include "infra/http.h"
#include "infra/language_portable.h"
#include "infra/paths.h"
#include "infra/text.h"
#include "support/failure.h"
#include "support/links.h"
#include "support/scoped_override.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/test_release.h"
#include "support/test_servers.h"

namespace vk {
namespace {

const char kPak[] = "Velkar/Content/Paks/big.pak";
const char kMovieV1[] = "Velkar/Content/Movies/intro.bk2";  // renamed in v2
const char kMovieV2[] = "Velkar/Content/Movies/intro_en.bk2";
constexpr std::size_t kMiB = 1024 * 1024;

// An access-log line: "uri|range|cache-control|user-agent|status|bytes".
struct Logged {
    std::string range;
    std::string status;
    std::uint64_t bytes = 0;
};

Logged ParseLogLine(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    return fields.size() < 6 ? Logged{} : Logged{fields[1], fields[4], std::stoull(fields[5])};
}

class DeltaUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        useEnglish = true;
        store_ = std::string("delta-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(GetCurrentProcessId());
        const std::wstring from = test::WwwDir() + L"\\game-delta";
        std::vector<std::wstring> files;
        ListFiles(from, L"", files, false);
        for (const std::wstring& file : files) {
            const std::wstring target = JoinPath(StoreDir(), file);
            CreateDirectories(target.substr(0, target.rfind(L'\\')));
            ASSERT_TRUE(CopyFileW(JoinPath(from, file).c_str(), target.c_str(), FALSE));
        }
    }

    std::wstring StoreDir() const { return test::WwwDir() + L"\\" + Utf8ToWide(store_); }

    // The store's copy at a server: nginx unless another base (ending in "/") is given.
    Updater At(const std::string& channel, const std::string& server = "") const {
        return test::TestUpdaterAt((server.empty() ? test::Servers().https + "/" : server) + store_, channel, install_);
    }

    RemoteRelease Install(const std::string& channel, const std::string& server = "", bool repair = false) {
        const Updater updater = At(channel, server);
        const RemoteRelease release = updater.FetchRelease();
        progress_ = std::make_unique<UpdateProgress>();
        updater.Update(release, repair, *progress_, stop_);
        return release;
    }

    static const ReleaseFile& Pak(const RemoteRelease& release) { return Entry(release, kPak); }
    static const ReleaseFile& Entry(const RemoteRelease& release, const std::string& path) {
        for (const ReleaseFile& file : release.files) {
            if (file.path == path) return file;
        }
        throw std::runtime_error("no " + path + " in the release");
    }

    std::string Installed() const { return ReadWholeFile(JoinPath(install_, DiskPathOf(kPak))); }
    static std::string Built(const std::wstring& build) {
        return ReadWholeFile(JoinPath(test::GameTree(build), DiskPathOf(kPak)));
    }

    // Flips one byte of a blob in this test's store.
    void Damage(const std::string& sha256, std::uint64_t offset) const {
        const std::wstring path = StoreDir() + L"\\blobs\\" + Utf8ToWide(sha256);
        std::string bytes = ReadWholeFile(path);
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
        WriteFileAtomic(path, bytes);
    }

    // The requests for a blob of this test's store. nginx logs a request once it has sent the answer,
    // so a request made after the update's, once logged, shows that theirs are logged too.
    std::vector<Logged> Requests(const std::string& sha256) const {
        HttpSession session;
        const std::string marker = test::UniqueQuery();
        HttpGetToMemory(session, test::Servers().https + "/hello.txt" + marker);
        EXPECT_FALSE(test::AccessLogLines(marker).empty());
        std::vector<Logged> requests;
        for (const std::string& line : test::AccessLogWith("/" + store_ + "/blobs/" + sha256)) {
            requests.push_back(ParseLogLine(line));
        }
        return requests;
    }

    static std::string WholeRange(const ReleaseFile& file) { return "bytes=0-" + std::to_string(file.size - 1); }

    // Installs v1, leaves `building` where a stopped rebuild of v2's package writes, and updates to v2:
    // the package's requests of that update.
    std::vector<Logged> RangesResumingFrom(const std::string& building) {
        Install("v1");
        const ReleaseFile v2 = Pak(At("v2").FetchRelease());
        const std::wstring store = install_ + L"\\.vklauncher\\downloads";
        CreateDirectories(store);
        WriteFileAtomic(store + L"\\" + Utf8ToWide(v2.sha256) + L".tmp", building);
        Install("v2");
        EXPECT_EQ(Installed(), Built(L"delta-v2"));
        return Requests(v2.sha256);
    }

    // Where a range request starts; fails the test when it is not one.
    static std::uint64_t RangeStart(const Logged& request) {
        EXPECT_EQ(request.range.rfind("bytes=", 0), 0u) << request.range;
        return request.range.size() > 6 ? std::stoull(request.range.substr(6)) : 0;
    }

    std::wstring KeptIndexPath(const ReleaseFile& file) const {
        return install_ + L"\\.vklauncher\\chunk-indexes\\" + Utf8ToWide(file.sha256);
    }

    test::TempDir dir_;
    const std::wstring install_ = dir_ / L"Velkar Game";
    std::string store_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<UpdateProgress> progress_;
};

TEST_F(DeltaUpdate, RebuildsTheChangedPackageFromMergedRanges) {
    const RemoteRelease first = Install("v1");
    const ReleaseFile v1 = Pak(first);
    const std::size_t movieFetches = Requests(Entry(first, kMovieV1).sha256).size();
    // A fresh install has no old copy: the package comes whole and its index is not asked for.
    ASSERT_TRUE(v1.chunks);
    EXPECT_TRUE(Requests(v1.chunks->sha256).empty());
    ASSERT_EQ(Requests(v1.sha256).size(), 1u);
    EXPECT_EQ(Requests(v1.sha256)[0].range, WholeRange(v1));

    const RemoteRelease release = Install("v2");
    const ReleaseFile& v2 = Pak(release);
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    // The renamed movie is rebuilt from its copy under the old name: its index is fetched, its blob not
    // (again: the same bytes came whole with v1).
    const ReleaseFile& movie = Entry(release, kMovieV2);
    EXPECT_EQ(ReadWholeFile(JoinPath(install_, DiskPathOf(kMovieV2))),
              ReadWholeFile(JoinPath(test::GameTree(L"delta-v2"), DiskPathOf(kMovieV2))));
    EXPECT_FALSE(IsRegularFile(JoinPath(install_, DiskPathOf(kMovieV1))));
    ASSERT_TRUE(movie.chunks);
    EXPECT_EQ(Requests(movie.chunks->sha256).size(), 1u);
    EXPECT_EQ(Requests(movie.sha256).size(), movieFetches);
    ASSERT_TRUE(v2.chunks);
    const std::vector<Logged> index = Requests(v2.chunks->sha256);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].status, "200");
    const std::vector<Logged> ranges = Requests(v2.sha256);
    std::uint64_t rangeBytes = 0;
    // Three edits, each a few chunks: at most one range each once chunks under 64 KiB apart are merged.
    EXPECT_GE(ranges.size(), 1u);
    EXPECT_LE(ranges.size(), 3u);
    for (const Logged& range : ranges) {
        EXPECT_EQ(range.status, "206");
        EXPECT_NE(range.range, WholeRange(v2));
        rangeBytes += range.bytes;
    }
    // The download's progress counts what was really fetched, not the file's size.
    EXPECT_EQ(progress_->bytesTotal.load(), rangeBytes);
    EXPECT_EQ(progress_->bytesDone.load(), rangeBytes);
    const std::uint64_t fetched = index[0].bytes + rangeBytes;
    std::cout << "delta update: " << fetched << " bytes fetched (index " << index[0].bytes << ", " << ranges.size()
              << " ranges) for a file of " << v2.size << " bytes\n";
    EXPECT_LT(fetched, v2.size / 10);
    EXPECT_EQ(At("v2").LoadInstalledState().buildId, "v2");
}

TEST_F(DeltaUpdate, AStoppedRebuildKeepsTheChunksItHadWritten) {
    // What a rebuild stopped past the first edit leaves: the new file's first 2 MiB, then a torn write.
    const std::vector<Logged> ranges = RangesResumingFrom(Built(L"delta-v2").substr(0, kMiB * 2) + std::string(1000, 'x'));
    // Only the ranges of the two edits past it are fetched.
    EXPECT_EQ(ranges.size(), 2u);
    for (const Logged& range : ranges) EXPECT_GE(RangeStart(range), kMiB * 2) << range.range;
}

// Pieces are written by several workers at once, so a stop can leave any of them in place.
TEST_F(DeltaUpdate, AStoppedRebuildKeepsTheChunksInPlaceAnywhereInTheFile) {
    // The new file past its first 2 MiB, before them bytes that are not its own.
    const std::vector<Logged> ranges =
        RangesResumingFrom(std::string(kMiB * 2, 'x') + Built(L"delta-v2").substr(kMiB * 2));
    // Only the range of the edit before them is fetched.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_LT(RangeStart(ranges[0]), kMiB * 2) << ranges[0].range;
}

// The hasher waits for pieces the writers will no longer write once stopped: it must end too, and
// leave the file for the next run rather than give it up.
TEST_F(DeltaUpdate, AStopDuringTheRebuildEndsItAndKeepsTheFileForTheNextRun) {
    Install("v1");
    const RemoteRelease release = At("v2").FetchRelease();
    const std::wstring downloads = install_ + L"\\.vklauncher\\downloads";
    CreateDirectories(downloads);
    UpdateProgress progress;
    std::atomic<bool> stop{false};
    DeltaStage stage(test::Servers().https + "/" + store_, downloads, KeptChunkIndexes(install_), progress, stop);
    stage.Plan({{&Pak(release), JoinPath(install_, DiskPathOf(kPak)), {}}});
    ASSERT_EQ(stage.Planned().size(), 1u);
    stop = true;
    EXPECT_THROW(stage.Rebuild(), Cancelled);
    EXPECT_TRUE(IsRegularFile(downloads + L"\\" + Utf8ToWide(Pak(release).sha256) + L".tmp"));
    Install("v2");
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
}

TEST_F(DeltaUpdate, ALinkWhereTheRebuildWouldBeWrittenSendsTheFileWhole) {
    Install("v1");
    const ReleaseFile v2 = Pak(At("v2").FetchRelease());
    const std::wstring building = install_ + L"\\.vklauncher\\downloads\\" + Utf8ToWide(v2.sha256) + L".tmp";
    WriteFileAtomic(building, "behind the link");
    const test::PretendLink link(building);
    Install("v2");
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    EXPECT_EQ(ReadWholeFile(building), "behind the link");
    const std::vector<Logged> requests = Requests(v2.sha256);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].range, WholeRange(v2));
}

TEST_F(DeltaUpdate, ARepairFetchesOnlyTheDamagedChunks) {
    const ReleaseFile v1 = Pak(Install("v1"));
    std::string bytes = Installed();
    bytes[kMiB * 3] = static_cast<char>(bytes[kMiB * 3] ^ 1);
    WriteFileAtomic(JoinPath(install_, DiskPathOf(kPak)), bytes);
    const std::size_t before = Requests(v1.sha256).size();
    Install("v1", "", true);
    EXPECT_EQ(Installed(), Built(L"delta-v1"));
    const std::vector<Logged> requests = Requests(v1.sha256);
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().status, "206");
    EXPECT_LE(requests.back().bytes, 128u * 1024);
    std::cout << "repair of one byte: " << requests.back().bytes << " bytes fetched for a file of " << v1.size
              << " bytes\n";
}

TEST_F(DeltaUpdate, AServerIgnoringRangesGetsTheWholeBlobAsked) {
    const std::string ignoringRanges = test::Servers().https + "/norange/";
    Install("v1", ignoringRanges);
    const ReleaseFile v2 = Pak(Install("v2", ignoringRanges));
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    bool deltaTried = false;
    bool wholeFetched = false;
    for (const Logged& request : Requests(v2.sha256)) {
        EXPECT_EQ(request.status, "200");
        (request.range == WholeRange(v2) ? wholeFetched : deltaTried) = true;
    }
    EXPECT_TRUE(deltaTried);
    EXPECT_TRUE(wholeFetched);
}

TEST_F(DeltaUpdate, WrongBytesForARangeGetTheWholeBlobAsked) {
    Install("v1");
    const ReleaseFile v2 = Pak(Install("v2", test::Servers().fault + "/store/wrongrange/"));
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    std::vector<std::string> ranges;
    std::istringstream lines(test::ReadTestEnvFile(L"fault-requests.log"));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(store_ + "/blobs/" + v2.sha256 + " ") != std::string::npos) ranges.push_back(line);
    }
    // The ranges of the rebuild, then the whole blob.
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges.back().substr(ranges.back().rfind(' ') + 1), WholeRange(v2));
}

TEST_F(DeltaUpdate, AChangedIndexFailsItsDigestAndTheBlobComesWhole) {
    const RemoteRelease v2 = At("v2").FetchRelease();
    Damage(Pak(v2).chunks->sha256, 100);
    Install("v1");
    Install("v2");
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    EXPECT_EQ(Requests(Pak(v2).chunks->sha256).size(), 1u);
    const std::vector<Logged> requests = Requests(Pak(v2).sha256);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].range, WholeRange(Pak(v2)));
}

TEST_F(DeltaUpdate, AChangedBlobFailsTheUpdateAndKeepsTheOldFile) {
    const RemoteRelease v2 = At("v2").FetchRelease();
    Damage(Pak(v2).sha256, 1024 * 1024 + 100);  // inside the first edit, so the rebuild fetches it too
    Install("v1");
    EXPECT_EQ(test::FailureOf([&] { Install("v2"); }),
              "Downloaded data failed verification: " + Pak(v2).sha256.str().substr(0, 12) + " (please retry)");
    EXPECT_EQ(Installed(), Built(L"delta-v1"));
    EXPECT_EQ(At("v1").LoadInstalledState().buildId, "v1");
    // The rebuild was tried, then the whole blob.
    const std::vector<Logged> requests = Requests(Pak(v2).sha256);
    EXPECT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back().range, WholeRange(Pak(v2)));
}

// The package (5 MiB) is large enough to keep its index; the movie (2 MiB) is not.
constexpr std::uint64_t kKeptFromSize = 4 * kMiB;

TEST_F(DeltaUpdate, ALargeFileKeepsItsIndexForTheNextUpdateAndItsRepairs) {
    const test::ScopedOverride keepFrom(keptIndexMinFileSize, kKeptFromSize);
    const RemoteRelease first = Install("v1");
    const ReleaseFile& v1 = Pak(first);
    // The whole-file install fetches the package's index once, to keep; the movie's is not wanted.
    EXPECT_EQ(Requests(v1.chunks->sha256).size(), 1u);
    EXPECT_EQ(ReadWholeFile(KeptIndexPath(v1)).size(), v1.chunks->size);
    EXPECT_TRUE(Requests(Entry(first, kMovieV1).chunks->sha256).empty());

    const ReleaseFile v2 = Pak(Install("v2"));
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    EXPECT_EQ(Requests(v2.chunks->sha256).size(), 1u);
    // Only the indexes of installed files stay.
    EXPECT_FALSE(IsRegularFile(KeptIndexPath(v1)));
    const std::string kept = ReadWholeFile(KeptIndexPath(v2));
    EXPECT_EQ(ParseChunkIndex(kept).fileSha256, v2.sha256);

    // A repair cuts the damaged copy, whatever is kept for it, and fetches no index.
    std::string bytes = Installed();
    bytes[kMiB * 2] = static_cast<char>(bytes[kMiB * 2] ^ 1);
    WriteFileAtomic(JoinPath(install_, DiskPathOf(kPak)), bytes);
    const std::size_t before = Requests(v2.sha256).size();
    Install("v2", "", true);
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    EXPECT_EQ(Requests(v2.chunks->sha256).size(), 1u);
    const std::vector<Logged> requests = Requests(v2.sha256);
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().status, "206");
    EXPECT_LE(requests.back().bytes, 128u * 1024);
}

// A kept index says what the old copy held when it was installed. A copy changed since, with its size
// kept, is planned from it as if unchanged: the rebuilt file fails its digest and the blob comes whole.
TEST_F(DeltaUpdate, AnOldCopyChangedBehindItsKeptIndexGetsTheWholeBlob) {
    const test::ScopedOverride keepFrom(keptIndexMinFileSize, kKeptFromSize);
    Install("v1");
    std::string bytes = Installed();
    bytes[kMiB / 2] = static_cast<char>(bytes[kMiB / 2] ^ 1);  // before the first edit
    WriteFileAtomic(JoinPath(install_, DiskPathOf(kPak)), bytes);
    const ReleaseFile v2 = Pak(Install("v2"));
    EXPECT_EQ(Installed(), Built(L"delta-v2"));
    const std::vector<Logged> requests = Requests(v2.sha256);
    ASSERT_GE(requests.size(), 2u);
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) EXPECT_NE(requests[i].range, WholeRange(v2));
    EXPECT_EQ(requests.back().range, WholeRange(v2));
}

}  // namespace
}  // namespace vk

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/updater.h"
#include "infra/files.h"
#include "infra/language_portable.h"
#include "support/failure.h"
#include "support/temp_dir.h"
#include "support/test_release.h"
#include "support/test_servers.h"

namespace vk {
namespace {

// Two real nginx with the same store: the main server and a mirror (tests/support/servers), the mirror's
// copy changed in one way per test (tests/support/make_test_stores.py).
class Mirrors : public ::testing::Test {
protected:
    void SetUp() override { useEnglish = true; }

    Updater Through(const std::string& first, const std::string& second, const std::string& channel = "v1") const {
        Updater updater = test::TestUpdaterAt(first, channel, install_, cache_);
        updater.mirrors = {second};
        return updater;
    }

    // Every file of the base game on disk with the bytes of build 1.
    void ExpectInstalledByteExact(const RemoteRelease& release) const {
        Updater tree;
        tree.installDir = test::GameTree(L"v1");
        Updater installed;
        installed.installDir = install_;
        for (const ReleaseFile& file : release.files) {
            if (!file.group.empty()) continue;
            EXPECT_TRUE(ReadWholeFile(installed.InstallPathOf(file)) == ReadWholeFile(tree.InstallPathOf(file)))
                << file.path;
        }
    }

    static std::string DigestOf(const RemoteRelease& release, const std::string& path) {
        return std::find_if(release.files.begin(), release.files.end(),
                            [&](const ReleaseFile& f) { return f.path == path; })
            ->sha256;
    }

    test::TempDir dir_;
    const std::wstring install_ = dir_ / L"game";
    const std::wstring cache_ = dir_ / L"cache";
    std::atomic<bool> stop_{false};
    UpdateProgress progress_;
};

// Bytes of the blob answers in access-log lines ("uri|range|cache-control|agent|status|bytes") that were
// sent whole: the range's length, or any length for an answer without a range.
std::uint64_t WholeAnswerBytes(const std::vector<std::string>& lines) {
    std::uint64_t total = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t bar = line.find('|', start);
            fields.push_back(line.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        if (fields.size() < 6 || (fields[4] != "200" && fields[4] != "206")) continue;
        const std::uint64_t bytes = std::stoull(fields[5]);
        unsigned long long first = 0, last = 0;
        if (fields[1] == "-" ||
            (std::sscanf(fields[1].c_str(), "bytes=%llu-%llu", &first, &last) == 2 && bytes == last - first + 1)) {
            total += bytes;
        }
    }
    return total;
}

TEST_F(Mirrors, AServerStoppedInTheMiddleOfAnInstallLeavesTheRestToTheOther) {
    // The first server holds each connection to 300 KiB/s and is stopped once a quarter has arrived: its
    // process ends and its connections break. The other finishes, and its log shows it sent the rest.
    const Updater updater = Through(test::Servers().mirrorStop + "/game", test::Servers().https + "/failover");
    const RemoteRelease release = updater.FetchRelease();
    EXPECT_EQ(release.servedBy, updater.baseUrl);

    std::string failure;
    std::atomic<bool> finished{false};
    std::thread install([&] {
        failure = test::FailureOf([&] { updater.Update(release, false, progress_, stop_); });
        finished = true;
    });
    const auto quarterArrived = [&] {
        return progress_.phase == UpdatePhase::Downloading && progress_.bytesDone * 4 >= progress_.bytesTotal;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!finished && !quarterArrived() && std::chrono::steady_clock::now() < deadline) Sleep(20);
    const std::uint64_t total = progress_.bytesTotal;
    const std::uint64_t doneBeforeStop = progress_.bytesDone;
    test::StopMirror();
    install.join();

    ASSERT_EQ(failure, "no failure");
    EXPECT_LT(doneBeforeStop, total) << "the install was over before the server stopped";
    ExpectInstalledByteExact(release);
    EXPECT_EQ(progress_.mirrorsServed.load(), 3u) << "both servers delivered part of the download";
    const std::uint64_t fromFirst = WholeAnswerBytes(test::AccessLogOf(L"mirror-stop-access.log", "/game/blobs/"));
    const std::uint64_t fromOther = WholeAnswerBytes(test::AccessLogOf(L"access.log", "/failover/blobs/"));
    EXPECT_GT(fromFirst, 0u);
    EXPECT_GT(fromOther, 0u);
    // What the first server did not send whole (also what its broken connections had begun) came from the other.
    EXPECT_GE(fromFirst + fromOther, total);
}

TEST_F(Mirrors, ABlobThatFailsItsCheckIsFetchedFromTheOtherServer) {
    // The mirror's copy of build 1's pakchunk1 has its first byte changed: the blob fails its check once,
    // then comes from the main server, and the install is byte-exact.
    const Updater updater = Through(test::Servers().mirror + "/damaged", test::Servers().https + "/refetch");
    const RemoteRelease release = updater.FetchRelease();
    updater.Update(release, false, progress_, stop_);

    ExpectInstalledByteExact(release);
    const std::string damaged = DigestOf(release, "Velkar/Content/Paks/pakchunk1-Windows.pak");
    EXPECT_EQ(test::AccessLogOf(L"mirror-access.log", "/damaged/blobs/" + damaged).size(), 1u);
    EXPECT_EQ(test::AccessLogOf(L"access.log", "/refetch/blobs/" + damaged).size(), 1u);
    EXPECT_EQ(progress_.bytesDone.load(), progress_.bytesTotal.load());
}

TEST_F(Mirrors, AnOlderSignedManifestIsPassedOverAndRefusedWhenItIsAllThatIsLeft) {
    // The mirror replays the channel's first signed manifest (sequence 1); the main server has the second.
    const std::string old = test::Servers().mirror + "/old";
    const std::string newer = test::Servers().https + "/game";
    for (const auto& [first, second] : {std::pair{old, newer}, std::pair{newer, old}}) {
        const RemoteRelease release = Through(first, second, "rollback").FetchRelease();
        EXPECT_EQ(release.buildId, "v2") << first;
        EXPECT_EQ(release.servedBy, newer) << first;
    }
    // This computer has now seen sequence 2. With the main server failing, only the old manifest is left.
    const Updater onlyOld = Through(old, test::Servers().https + "/no-such-store", "rollback");
    EXPECT_EQ(test::FailureOf([&] { onlyOld.FetchRelease(); }),
              "The update server offered an older release than this computer has already seen. Update refused.");
    // Without a memory of the newer one, the old manifest is taken from whichever server offers it.
    const Updater fresh = test::TestUpdaterAt(old, "rollback", install_);
    EXPECT_EQ(fresh.FetchRelease().buildId, "v1");
}

}  // namespace
}  // namespace vk

/*
 * Checks Updater::FetchRelease against the store published by the test servers. A good channel is
 * parsed and cached, and the manifest and its signature share one cache-busting query. Each broken
 * channel is refused with its own message, and a broken list transfer fails as a transfer. The
 * per-channel sequence floor, expiry, cache and cached launcher info each follow their own rules.
 * Some tests switch useEnglish off to check Chinese messages, so SetUp turns it back on before
 * every test.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "engine/document_fetch.h"
#include "engine/release_documents_portable.h"
#include "engine/seen_sequence.h"
#include "engine/store_layout_portable.h"
#include "engine/updater.h"
#include "infra/files.h"
#include "infra/http.h"
#include "infra/json_portable.h"
#include "infra/language_portable.h"
#include "support/failure.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/test_release.h"
#include "support/test_servers.h"

namespace vk {
namespace {

// Reads a document as the server publishes it, so fetched and cached text can be compared byte for
// byte.
std::string Published(const std::wstring& relative) { return ReadWholeFile(test::WwwDir() + L"\\game\\" + relative); }

// Returns the message that FetchRelease throws, so a whole refusal can be compared to one string.
std::string FailureOf(const Updater& updater) {
    return test::FailureOf([&] { updater.FetchRelease(); });
}

class ReleaseFetch : public ::testing::Test {
protected:
    void SetUp() override { useEnglish = true; }
    test::TempDir dir_;
};

TEST_F(ReleaseFetch, VerifiedReleaseIsParsedAndCached) {
    const std::wstring cache = dir_ / L"cache";
    const RemoteRelease release = test::TestUpdater("v1", dir_ / L"game", cache).FetchRelease();

    EXPECT_EQ(release.manifestText, Published(L"channels\\v1\\windows.json"));
    EXPECT_EQ(release.signatureText, Published(L"channels\\v1\\windows.json.sig"));
    EXPECT_EQ(release.buildId, "v1");
    EXPECT_EQ(release.projectVersion, "1.0.0");
    EXPECT_EQ(release.minLauncherVersion, "2.4.0");
    EXPECT_EQ(release.launchPath, "Velkar.exe");
    EXPECT_EQ(release.launchArgs, std::vector<std::string>{"-log"});
    ASSERT_EQ(release.files.size(), 14u);
    std::set<std::string> island;
    std::uint64_t total = 0;
    Updater tree;
    tree.installDir = test::GameTree(L"v1");
    // Each file's size must match the build 1 tree on disk. totalSize must be the sum over all 14
    // files, including the two that carry a group.
    for (const ReleaseFile& file : release.files) {
        total += file.size;
        EXPECT_TRUE(file.sha256.IsLowerCaseHex());
        EXPECT_EQ(file.size, FileSizeOf(tree.InstallPathOf(file))) << file.path;
        if (!file.group.empty()) island.insert(file.path);
    }
    EXPECT_EQ(release.totalSize, total);
    EXPECT_EQ(island, (std::set<std::string>{"Velkar/Content/Paks/Island/island-Windows.pak",
                                             "Velkar/Content/Paks/Island/island-Windows.utoc"}));
    // A verified fetch stores the manifest and signature in the cache, unchanged, as channel.json
    // and channel.json.sig.
    EXPECT_EQ(ReadWholeFile(cache + L"\\channel.json"), release.manifestText);
    EXPECT_EQ(ReadWholeFile(cache + L"\\channel.json.sig"), release.signatureText);
}

TEST_F(ReleaseFetch, BothDocumentsOfOneCheckShareTheirQueryAndTheListHasNone) {
    test::TestUpdater("logged", dir_ / L"game").FetchRelease();
    // Access-log lines read uri|range|cache-control|agent|status|bytes. The manifest request and
    // the signature request must each appear once with a ?t= query.
    const auto manifest = test::AccessLogWith("/game/channels/logged/windows.json?t=");
    const auto signature = test::AccessLogWith("/game/channels/logged/windows.json.sig?t=");
    ASSERT_EQ(manifest.size(), 1u);
    ASSERT_EQ(signature.size(), 1u);
    // Takes the text from ?t= up to the first bar, which ends the uri field.
    auto query = [](const std::string& line) {
        return line.substr(line.find("?t="), line.find('|') - line.find("?t="));
    };
    EXPECT_EQ(query(manifest[0]), query(signature[0]));
    // More than four characters means the ?t= prefix plus a value of at least two characters.
    EXPECT_GT(query(manifest[0]).size(), 4u);
    EXPECT_NE(manifest[0].find("|no-cache|VelkarLauncher/1|200|"), std::string::npos) << manifest[0];
    const auto lists = test::AccessLogWith("/game/releases/v1.json");
    ASSERT_FALSE(lists.empty());
    // The release list is fetched without a query on every request for it.
    for (const std::string& line : lists) EXPECT_EQ(line.find("/game/releases/v1.json?"), std::string::npos) << line;
}

struct Refusal {
    const char* channel;
    const char* message;
};

TEST_F(ReleaseFetch, RefusalsInTheirOrderWithTheirMessages) {
    // Each channel is broken in one way, and the message shows which check refused it. The
    // messages for schema-text, no-launch and no-min-launcher come in Chinese even with useEnglish
    // on. A missing list or channel surfaces as its HTTP status.
    const Refusal cases[] = {
        {"sig-off", "Release signature check failed; update refused."},
        {"schema-2", "This release does not match the updater. Please download the new updater."},
        {"platform-caps", "This release does not match the updater. Please download the new updater."},
        {"wrong-channel", "This release does not match the updater. Please download the new updater."},
        {"schema-text", "字段不是非负整数 schema"},
        {"list-size", "Release file list check failed."},
        {"list-digest", "Release file list check failed."},  // not parsed: the tampered list is not JSON
        {"list-build", "Release file list does not match the release info."},
        {"list-platform", "Release file list does not match the release info."},
        {"bad-path", "Release list has an invalid path: Velkar/../escape.pak"},
        {"case-duplicate", "Release file list is malformed: velkar/content/paks/PAKCHUNK1-windows.pak"},
        {"no-launch", "缺少字段 launch"},
        {"no-min-launcher", "缺少字段 min_launcher_version"},
        {"expires-garbled", "This release does not match the updater. Please download the new updater."},
        {"list-missing", "Could not get update info: HTTP 404"},
        {"no-such-channel", "Could not get update info: HTTP 404"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureOf(test::TestUpdater(c.channel, dir_ / L"game")), c.message) << c.channel;
    }

    // A manifest checked with a different public key fails with the same message as the sig-off
    // channel.
    Updater otherKey = test::TestUpdater("v1", dir_ / L"game");
    otherKey.publicKeyPem = test::ReadTestEnvFile(L"signing\\b.pub.pem");
    EXPECT_EQ(FailureOf(otherKey), "Release signature check failed; update refused.");
    useEnglish = false;
    EXPECT_EQ(FailureOf(test::TestUpdater("list-build", dir_ / L"game")), "版本文件列表与版本信息不一致。");
}

// The file list is read as it arrives and checked once whole: a transfer that breaks off fails as the
// transfer of any document does, not as a list that failed its check.
TEST_F(ReleaseFetch, AListWhoseTransferBreaksOffFailsAsItsTransfer) {
    const std::string base = test::Servers().fault + "/store/droplist/game";
    const Updater updater = test::TestUpdaterAt(base, "v1", dir_ / L"game");
    // The list URL is worked out from the published manifest's release field and fetched directly
    // once to get its own transfer failure. FetchRelease must then fail with exactly that message.
    const std::string listUrl =
        StoreUrl(base, ReadManifest(ParseJson(Published(L"channels\\v1\\windows.json")), "v1", nullptr).release);
    const std::string transferFailure = test::FailureOf([&] {
        HttpSession session;
        FetchDocument(session, listUrl);
    });
    EXPECT_NE(transferFailure, "");
    EXPECT_EQ(FailureOf(updater), transferFailure);
}

TEST_F(ReleaseFetch, SchemaIsTruncatedAndAnEmptyListIsARelease) {
    // The schema-1-9 channel is still taken as build v1, while schema-2 above is refused.
    EXPECT_EQ(test::TestUpdater("schema-1-9", dir_ / L"game").FetchRelease().buildId, "v1");
    const RemoteRelease empty = test::TestUpdater("empty", dir_ / L"game").FetchRelease();
    EXPECT_TRUE(empty.files.empty());
    EXPECT_EQ(empty.totalSize, 0u);
}

TEST_F(ReleaseFetch, ASequenceBelowTheHighestSeenForTheChannelIsRefused) {
    const std::wstring cache = dir_ / L"cache";
    // Fetching rollback records its sequence 2 under the cache for that channel only. Nothing is
    // recorded for v1 yet, so SeenSequence reads 0.
    const RemoteRelease twice = test::TestUpdater("rollback", dir_ / L"game", cache).FetchRelease();
    EXPECT_EQ(twice.sequence, std::optional<std::uint64_t>{2});
    EXPECT_EQ(SeenSequence(cache, "rollback"), 2u);
    EXPECT_EQ(SeenSequence(cache, "v1"), 0u);
    // Channel v1 is at 1; this computer has seen 3 there.
    RememberSequence(cache, "v1", 3);
    const std::string manifest = ReadWholeFile(cache + L"\\channel.json");
    // Raising v1's floor to 3, above its published 1, makes every later fetch of v1 refuse, in
    // either language.
    EXPECT_EQ(FailureOf(test::TestUpdater("v1", dir_ / L"game", cache)),
              "The update server offered an older release than this computer has already seen. Update refused.");
    useEnglish = false;
    EXPECT_EQ(FailureOf(test::TestUpdater("v1", dir_ / L"game", cache)), "更新服务器提供的版本比本机已见过的更旧，已拒绝更新。");
    EXPECT_EQ(ReadWholeFile(cache + L"\\channel.json"), manifest);  // the refused manifest is not cached
    // The refusal leaves the floor at 3 rather than lowering it to 1.
    EXPECT_EQ(SeenSequence(cache, "v1"), 3u);
    // An unreadable memory remembers nothing, however it is damaged.
    for (const char* damaged : {"{\"v1\": ", "{\"v1\": -}", "{\"v1\": 1e999}", "{\"v1\": [\"x\"]}"}) {
        // The cases are cut-off JSON, a bare minus, a number too large for a double, and an array.
        // Each one reads as 0, so the fetch succeeds again with sequence 1.
        WriteFileAtomic(cache + L"\\sequences.json", damaged);
        EXPECT_EQ(SeenSequence(cache, "v1"), 0u) << damaged;
        EXPECT_EQ(test::TestUpdater("v1", dir_ / L"game", cache).FetchRelease().sequence,
                  std::optional<std::uint64_t>{1})
            << damaged;
    }
}

TEST_F(ReleaseFetch, AManifestWithoutASequenceIsRefusedOnceTheChannelHasAFloor) {
    const std::wstring cache = dir_ / L"cache";
    // As published before the numbering: taken while this computer has seen no number for the channel.
    EXPECT_FALSE(test::TestUpdater("unnumbered", dir_ / L"game", cache).FetchRelease().sequence);
    EXPECT_EQ(SeenSequence(cache, "unnumbered"), 0u);
    // Replayed after a numbered one was seen, it counts as sequence 0.
    RememberSequence(cache, "unnumbered", 42);
    // Against a floor of 42 the unnumbered manifest is refused, and the floor is kept.
    EXPECT_EQ(FailureOf(test::TestUpdater("unnumbered", dir_ / L"game", cache)),
              "The update server offered an older release than this computer has already seen. Update refused.");
    EXPECT_EQ(SeenSequence(cache, "unnumbered"), 42u);
}

TEST_F(ReleaseFetch, AManifestPastItsExpiryIsRefusedButStillTellsHowTheGameStarts) {
    const RemoteRelease later = test::TestUpdater("expires-later", dir_ / L"game").FetchRelease();
    EXPECT_EQ(later.expires, "2999-12-31T23:59:59Z");
    EXPECT_EQ(test::TestUpdater("v1", dir_ / L"game").FetchRelease().expires, "");  // as published without one

    // ReleaseExpired carries the parsed release, so the caller still gets the build and launch
    // path even though the update is refused. Its message follows useEnglish.
    for (const bool english : {true, false}) {
        useEnglish = english;
        try {
            test::TestUpdater("expired", dir_ / L"game").FetchRelease();
            ADD_FAILURE() << "an expired manifest was taken";
        } catch (const ReleaseExpired& refusal) {
            EXPECT_STREQ(refusal.what(), english ? "The update information has expired. Try again later."
                                                 : "更新信息已过期，请稍后再试。");
            EXPECT_EQ(refusal.release.buildId, "v1");
            EXPECT_EQ(refusal.release.launchPath, "Velkar.exe");
            EXPECT_EQ(refusal.release.expires, "2001-02-03T04:05:06Z");
        }
    }
}

TEST_F(ReleaseFetch, CacheKeepsAVerifiedManifestWhoseListFailsLater) {
    const std::wstring cache = dir_ / L"cache";
    test::TestUpdater("v1", dir_ / L"game", cache).FetchRelease();
    EXPECT_EQ(FailureOf(test::TestUpdater("bad-path", dir_ / L"game", cache)),
              "Release list has an invalid path: Velkar/../escape.pak");
    // bad-path's manifest passed its signature check before its list failed, so it replaced the
    // cached v1 manifest.
    EXPECT_EQ(ReadWholeFile(cache + L"\\channel.json"), Published(L"channels\\bad-path\\windows.json"));
    // A manifest refused before its list is read never replaces the cache.
    FailureOf(test::TestUpdater("sig-off", dir_ / L"game", cache));
    FailureOf(test::TestUpdater("list-digest", dir_ / L"game", cache));
    EXPECT_EQ(ReadWholeFile(cache + L"\\channel.json"), Published(L"channels\\bad-path\\windows.json"));
}

TEST_F(ReleaseFetch, CachedLauncherInfoOnlyFromAVerifiedCache) {
    const std::wstring cache = dir_ / L"cache";
    const Updater updater = test::TestUpdater("offers", dir_ / L"game", cache);
    EXPECT_EQ(updater.LoadCachedLauncherInfo().launcherVersion, "");  // nothing cached yet
    const RemoteRelease release = updater.FetchRelease();
    EXPECT_EQ(release.launcher.launcherVersion, "2.5.0");
    EXPECT_EQ(release.launcher.launcherSize, 10u);
    EXPECT_EQ(release.launcher.bannerSize, 20u);

    // After a fetch, the launcher info is read back from the cached channel.json once its
    // signature verifies.
    const LauncherInfo cached = updater.LoadCachedLauncherInfo();
    EXPECT_EQ(cached.launcherVersion, "2.5.0");
    EXPECT_EQ(cached.launcherSha256, release.launcher.launcherSha256);
    EXPECT_EQ(cached.bannerSha256, release.launcher.bannerSha256);

    // Replacing the first four characters of the signature makes the cached pair fail
    // verification, so nothing is loaded. Removing the signature has the same result.
    WriteFileAtomic(cache + L"\\channel.json.sig", "AAAA" + release.signatureText.substr(4));
    EXPECT_EQ(updater.LoadCachedLauncherInfo().launcherVersion, "");
    DeleteFileW((cache + L"\\channel.json.sig").c_str());
    EXPECT_EQ(updater.LoadCachedLauncherInfo().launcherVersion, "");

    // An updater made without a cache directory writes no cache, so it has no launcher info to
    // load.
    Updater noCache = test::TestUpdater("offers", dir_ / L"nocache");
    noCache.FetchRelease();
    EXPECT_EQ(noCache.LoadCachedLauncherInfo().launcherVersion, "");
}

}  // namespace
}  // namespace vk

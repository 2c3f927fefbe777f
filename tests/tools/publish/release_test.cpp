#include "release.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/release_documents_portable.h"
#include "infra/sha256_portable.h"
#include "infra/signature_portable.h"
#include "signing.h"
#include "store.h"
#include "support.h"

namespace vk::publish {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

class ReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(game / "Velkar.exe", "the game");
        WriteBytes(game / "Velkar/Content/Paks/base.pak", big);
        WriteBytes(game / "Velkar/Content/Paks/Island/map.pak", "island map");
        WriteBytes(game / "Engine/copy-of-exe.bin", "the game");
        WriteBytes(game / "Engine/empty.txt", "");
    }

    ReleaseOptions Options(const fs::path& root) const {
        ReleaseOptions options = test::BasicRelease(root, game.Path());
        options.launchArgs = {"-log"};
        options.groups = {{"island", "**/Island/*"}};
        return options;
    }

    std::string ManifestOf(const fs::path& root) const { return ReadBytes(root / "channels/live/windows.json"); }

    ScratchDir game;
    ScratchDir work;
    const fs::path store = work / "store";
    // Larger than one read block, so streaming and the block loop are exercised.
    const std::string big = std::string(9 << 20, 'x') + "end";
};

TEST_F(ReleaseTest, WritesBlobsListManifestAndSignatureTheLauncherAccepts) {
    const ReleaseSummary summary = PublishRelease(Options(store));
    EXPECT_EQ(summary.files, 5u);
    EXPECT_EQ(summary.bytes, big.size() + 8 + 10 + 8);
    EXPECT_EQ(summary.newBlobs, 4u);  // the two copies of the exe share a blob; the empty file has one too
    EXPECT_EQ(summary.newBytes, big.size() + 8 + 10);

    const std::string manifestBytes = ManifestOf(store);
    EXPECT_TRUE(VerifySignature(manifestBytes, ReadBytes(store / "channels/live/windows.json.sig"),
                                ReadBytes(test::Keys().publicKey)));
    std::vector<std::string> problems;
    const ChannelManifest manifest = ReadManifest(manifestBytes, problems);
    EXPECT_EQ(manifest.channel, "live");
    EXPECT_EQ(manifest.release, "releases/b1.json");
    EXPECT_EQ(manifest.minLauncherVersion, "2.4.0");
    EXPECT_FALSE(manifest.launcher || manifest.banner);

    const std::string listBytes = ReadBytes(store / manifest.release);
    EXPECT_EQ(manifest.releaseBlob.size, listBytes.size());
    EXPECT_EQ(manifest.releaseBlob.sha256, Sha256Hex(listBytes));
    const ReleaseList list = ReadReleaseList(listBytes, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(list.buildId, manifest.buildId);
    EXPECT_EQ(list.launchArgs, std::vector<std::string>{"-log"});
    ASSERT_EQ(list.files.size(), 5u);
    for (const ReleaseFile& file : list.files) {
        const std::string content = ReadBytes(game / file.path);
        EXPECT_EQ(file.sha256, Sha256Hex(content)) << file.path;
        EXPECT_EQ(file.size, content.size()) << file.path;
        EXPECT_EQ(ReadBytes(store / ("blobs/" + file.sha256)), content) << file.path;
        EXPECT_EQ(file.group, file.path == "Velkar/Content/Paks/Island/map.pak" ? "island" : "") << file.path;
    }
    EXPECT_FALSE(fs::exists(store / ".incoming"));
}

TEST_F(ReleaseTest, SameInputsGiveTheSameBytes) {
    PublishRelease(Options(work / "one"));
    PublishRelease(Options(work / "two"));
    for (const char* name : {"releases/b1.json", "channels/live/windows.json", "channels/live/windows.json.sig"}) {
        EXPECT_EQ(ReadBytes(work / "one" / name), ReadBytes(work / "two" / name)) << name;
    }
}

TEST_F(ReleaseTest, RepublishReusesBlobsWithoutRewritingThem) {
    PublishRelease(Options(store));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const auto& entry : fs::directory_iterator(store / "blobs")) fs::last_write_time(entry.path(), old);

    // Unchanged tree, new build: nothing new.
    ReleaseOptions again = Options(store);
    again.buildId = "b2";
    again.releasePath = "releases/b2.json";
    EXPECT_EQ(PublishRelease(again).newBlobs, 0u);

    // One file changed in place, same size: exactly one new blob.
    WriteBytes(game / "Velkar/Content/Paks/Island/map.pak", "ISLAND MAP");
    again.buildId = "b3";
    again.releasePath = "releases/b3.json";
    const ReleaseSummary summary = PublishRelease(again);
    EXPECT_EQ(summary.newBlobs, 1u);
    EXPECT_EQ(summary.newBytes, 10u);
    EXPECT_EQ(ReadBytes(store / ("blobs/" + Sha256Hex("ISLAND MAP"))), "ISLAND MAP");
    for (const auto& entry : fs::directory_iterator(store / "blobs")) {
        if (entry.path().filename() != Sha256Hex("ISLAND MAP")) {
            EXPECT_EQ(fs::last_write_time(entry.path()), old) << entry.path();
        }
    }
}

TEST_F(ReleaseTest, ReplacesABlobOfTheWrongSize) {
    PublishRelease(Options(store));
    const fs::path blob = store / ("blobs/" + Sha256Hex("island map"));
    WriteBytes(blob, "island");
    ReleaseOptions again = Options(store);
    again.buildId = "b2";
    again.releasePath = "releases/b2.json";
    EXPECT_EQ(PublishRelease(again).newBlobs, 1u);
    EXPECT_EQ(ReadBytes(blob), "island map");
}

TEST_F(ReleaseTest, PublishedListNeverChanges) {
    PublishRelease(Options(store));
    const std::string manifest = ManifestOf(store);
    EXPECT_NO_THROW(PublishRelease(Options(store)));  // identical bytes: nothing to change

    ReleaseOptions changed = Options(store);
    changed.version = "1.0.1";
    try {
        PublishRelease(changed);
        FAIL() << "a published list was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("releases/b1.json is already published"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ManifestOf(store), manifest);
}

TEST_F(ReleaseTest, OffersLauncherAndBannerAsBlobs) {
    WriteBytes(work / "VelkarLauncher.exe", "new launcher");
    WriteBytes(work / "banner.jpg", "banner");
    ReleaseOptions options = Options(store);
    options.launcherExe = work / "VelkarLauncher.exe";
    options.launcherVersion = "2.5.0";
    options.banner = work / "banner.jpg";
    options.minLauncher = "2.4.1";
    options.releasePath = "lists/live-b1.json";
    PublishRelease(options);

    std::vector<std::string> problems;
    const ChannelManifest manifest = ReadManifest(ManifestOf(store), problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(manifest.release, "lists/live-b1.json");
    EXPECT_TRUE(fs::is_regular_file(store / "lists/live-b1.json"));
    EXPECT_EQ(manifest.minLauncherVersion, "2.4.1");
    ASSERT_TRUE(manifest.launcher && manifest.banner);
    EXPECT_EQ(manifest.launcher->version, "2.5.0");
    EXPECT_EQ(manifest.launcher->blob.sha256, Sha256Hex("new launcher"));
    EXPECT_EQ(manifest.launcher->blob.size, 12u);
    EXPECT_EQ(manifest.banner->sha256, Sha256Hex("banner"));
    EXPECT_EQ(ReadBytes(store / ("blobs/" + manifest.launcher->blob.sha256)), "new launcher");
    EXPECT_EQ(ReadBytes(store / ("blobs/" + manifest.banner->sha256)), "banner");
}

TEST_F(ReleaseTest, RefusesAKeyThatIsNotRsa3072BeforeTouchingTheStore) {
    WriteBytes(work / "not-a-key.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    ReleaseOptions options = Options(store);
    options.key = work / "not-a-key.pem";
    EXPECT_THROW(PublishRelease(options), std::runtime_error);
    EXPECT_FALSE(fs::exists(store));
}

}  // namespace
}  // namespace vk::publish

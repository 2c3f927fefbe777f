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
using test::TempDir;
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

    static const SigningKey& Key() {
        static const SigningKey key = SigningKey::FromPem(ReadBytes(test::Keys().privateKey));
        return key;
    }
    static const SigningKey& OtherKey() {
        static const SigningKey key = SigningKey::FromPem(ReadBytes(test::OpenSslSample("a.key")));
        return key;
    }

    // Places the manifest on channel "live" with the test key's signature.
    static void Sign(const fs::path& root, const ChannelManifest& manifest) {
        WriteBytes(root / "channels/live/windows.json", ManifestJson(manifest));
        WriteBytes(root / "channels/live/windows.json.sig", Key().SignBase64(ManifestJson(manifest)));
    }

    TempDir game;
    TempDir work;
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
    ReleaseOptions options = Options(work / "one");
    options.published = "2026-12-10T11:46:17Z";
    PublishRelease(options);
    options.store = work / "two";
    PublishRelease(options);
    for (const char* name : {"releases/b1.json", "channels/live/windows.json", "channels/live/windows.json.sig"}) {
        EXPECT_EQ(ReadBytes(work / "one" / name), ReadBytes(work / "two" / name)) << name;
    }
}

TEST_F(ReleaseTest, RepublishReusesBlobsWithoutRewritingThem) {
    PublishRelease(Options(store));
    // Whole seconds: Windows sets file times through a call that keeps no fractions.
    const fs::file_time_type old =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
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
    EXPECT_NO_THROW(PublishRelease(Options(store)));  // identical bytes: nothing to change
    const std::string manifest = ManifestOf(store);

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

TEST_F(ReleaseTest, TheSameBuildPublishedAgainKeepsItsListAndFirstDate) {
    ReleaseOptions first = Options(store);
    first.published = "2026-12-01T00:00:00Z";
    const ReleaseSummary summary = PublishRelease(first);
    EXPECT_FALSE(summary.previousRelease);
    EXPECT_EQ(summary.list.published, "2026-12-01T00:00:00Z");
    const std::string list = ReadBytes(store / "releases/b1.json");
    EXPECT_NE(list.find("\"project_version\": \"1.0.0\",\n  \"published\": \"2026-12-01T00:00:00Z\",\n"),
              std::string::npos)
        << list;

    ReleaseOptions again = Options(store);
    again.channel = "beta";
    again.published = "2026-12-05T00:00:00Z";
    const ReleaseSummary second = PublishRelease(again);
    EXPECT_EQ(ReadBytes(store / "releases/b1.json"), list);
    EXPECT_EQ(second.list.published, "2026-12-01T00:00:00Z");
    std::vector<std::string> problems;
    const ChannelManifest beta = ReadManifest(ReadBytes(store / "channels/beta/windows.json"), problems);
    EXPECT_EQ(beta.published, "2026-12-05T00:00:00Z");
    EXPECT_EQ(beta.releaseBlob.sha256, Sha256Hex(list));
    EXPECT_EQ(PublishRelease(Options(store)).previousRelease, std::optional<std::string>("releases/b1.json"));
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

TEST_F(ReleaseTest, EachPublicationOfAChannelIsNumberedAndDated) {
    std::vector<std::string> problems;
    const auto sequenceOf = [&](const std::string& channel) {
        return ReadManifest(ReadBytes(store / ("channels/" + channel + "/windows.json")), problems).sequence;
    };
    PublishRelease(Options(store));
    EXPECT_EQ(sequenceOf("live"), std::optional<std::uint64_t>{1});
    const std::string published = ReadManifest(ManifestOf(store), problems).published;
    EXPECT_EQ(published.size(), 20u) << published;  // 2026-12-10T11:46:17Z
    EXPECT_EQ(published.substr(10), "T" + published.substr(11, 8) + "Z") << published;
    PublishRelease(Options(store));
    EXPECT_EQ(sequenceOf("live"), std::optional<std::uint64_t>{2});
    ReleaseOptions beta = Options(store);
    beta.channel = "beta";
    PublishRelease(beta);
    EXPECT_EQ(sequenceOf("beta"), std::optional<std::uint64_t>{1});

    // A manifest published before the numbering counts as none.
    ChannelManifest old = ReadManifest(ManifestOf(store), problems);
    old.sequence.reset();
    Sign(store, old);
    PublishRelease(Options(store));
    EXPECT_EQ(sequenceOf("live"), std::optional<std::uint64_t>{1});
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ReleaseTest, TheNumberingFollowsOnlyAManifestThisKeySigned) {
    PublishRelease(Options(store));
    PublishRelease(Options(store));
    const std::string manifest = ManifestOf(store);
    const std::string signature = ReadBytes(store / "channels/live/windows.json.sig");
    std::vector<std::string> problems;
    ChannelManifest planted = ReadManifest(manifest, problems);
    planted.sequence = 8'000'000'000'000'000;
    ChannelManifest last = planted;
    last.sequence = kMaxSequence;

    struct Case {
        const char* label;
        std::optional<std::string> manifest;   // nullopt: deleted
        std::optional<std::string> signature;  // nullopt: deleted
    };
    const Case refused[] = {
        {"a planted number", ManifestJson(planted), signature},
        {"a manifest deleted", std::nullopt, signature},
        {"a signature deleted", manifest, std::nullopt},
        {"unreadable", "{", signature},
        {"signed with another key", ManifestJson(planted), OtherKey().SignBase64(ManifestJson(planted))},
        {"the highest number a launcher reads", ManifestJson(last), Key().SignBase64(ManifestJson(last))},
    };
    for (const Case& c : refused) {
        fs::remove(store / "channels/live/windows.json");
        fs::remove(store / "channels/live/windows.json.sig");
        if (c.manifest) WriteBytes(store / "channels/live/windows.json", *c.manifest);
        if (c.signature) WriteBytes(store / "channels/live/windows.json.sig", *c.signature);
        EXPECT_THROW(PublishRelease(Options(store)), std::runtime_error) << c.label;
        EXPECT_EQ(fs::exists(store / "channels/live/windows.json"), c.manifest.has_value()) << c.label;
        if (c.manifest) {
            EXPECT_EQ(ManifestOf(store), *c.manifest) << c.label;
        }
    }

    // One below the highest is numbered after it; the manifest and signature as published go on from 2.
    last.sequence = kMaxSequence - 1;
    Sign(store, last);
    PublishRelease(Options(store));
    EXPECT_EQ(ReadManifest(ManifestOf(store), problems).sequence, std::optional<std::uint64_t>{kMaxSequence});
    WriteBytes(store / "channels/live/windows.json", manifest);
    WriteBytes(store / "channels/live/windows.json.sig", signature);
    PublishRelease(Options(store));
    EXPECT_EQ(ReadManifest(ManifestOf(store), problems).sequence, std::optional<std::uint64_t>{3});
}

TEST_F(ReleaseTest, AnExpiryIsDaysAfterThePublication) {
    ReleaseOptions options = Options(store);
    options.published = "2026-12-10T11:46:17Z";
    PublishRelease(options);
    std::vector<std::string> problems;
    EXPECT_EQ(ReadManifest(ManifestOf(store), problems).expires, "");  // none unless asked for
    options.expiresInDays = 30;
    PublishRelease(options);
    const ChannelManifest manifest = ReadManifest(ManifestOf(store), problems);
    EXPECT_EQ(manifest.expires, "2027-01-09T11:46:17Z");
    EXPECT_NE(
        ManifestOf(store).find("\"published\": \"2026-12-10T11:46:17Z\",\n  \"expires\": \"2027-01-09T11:46:17Z\""),
        std::string::npos)
        << ManifestOf(store);
    EXPECT_TRUE(problems.empty()) << problems.front();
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

#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/document_fetch.h"
#include "engine/install_layout.h"
#include "engine/mirror_set.h"
#include "engine/release_manifest.h"
#include "engine/seen_sequence.h"
#include "engine/store_layout_portable.h"
#include "engine/updater.h"
#include "infra/files.h"
#include "infra/http.h"
#include "infra/json_portable.h"
#include "infra/json_reader_portable.h"
#include "infra/language_portable.h"
#include "infra/paths.h"
#include "infra/sha256_portable.h"
#include "infra/signature_portable.h"
#include "infra/utc_time_portable.h"

namespace vk {

namespace {

[[noreturn]] void Fail(const char* english, const char* chinese) {
    throw std::runtime_error(Localized(english, chinese));
}

bool HasExpired(const std::string& expires) {
    // The reader has refused a manifest whose time it cannot read.
    return !expires.empty() && *ParseUtcTime(expires) <= static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

std::string ReleaseExpiredMessage() {
    return Localized("The update information has expired. Try again later.", "更新信息已过期，请稍后再试。");
}

ReleaseExpired::ReleaseExpired(RemoteRelease verified)
    : std::runtime_error(ReleaseExpiredMessage()), release(std::move(verified)) {}

std::vector<std::string> Updater::BaseUrls() const { return StoreBaseUrls(baseUrl, mirrors); }

namespace {

// A server's manifest with its signature, verified and read.
struct SignedManifest {
    std::string manifestText;
    std::string signatureText;
    ChannelManifest manifest;
};

SignedManifest FetchSignedManifest(HttpSession& session, const Updater& updater, const std::string& base,
                                   const std::string& query) {
    SignedManifest offer;
    offer.manifestText = FetchDocument(session, StoreUrl(base, ChannelManifestAddress(updater.channel)) + query);
    offer.signatureText = FetchDocument(session, StoreUrl(base, ChannelSignatureAddress(updater.channel)) + query);
    if (!VerifySignature(offer.manifestText, offer.signatureText, updater.publicKeyPem)) {
        Fail("Release signature check failed; update refused.", "版本信息签名校验失败，已拒绝更新。");
    }
    offer.manifest = ReadManifest(ParseJson(offer.manifestText), updater.channel, nullptr);
    return offer;
}

// The file list's body as the parser reads it, hashed and counted on the way.
class CheckedListSource : public JsonSource {
public:
    explicit CheckedListSource(HttpDocument& document) : document_(document) {}

    std::size_t Read(char* bytes, std::size_t room) override {
        try {
            const std::size_t read = document_.Read(bytes, room);
            hasher_.Add(bytes, read);
            size_ += read;
            return read;
        } catch (const std::exception&) {
            transferFailed_ = true;
            throw;
        }
    }

    bool transferFailed() const { return transferFailed_; }

    // Whether the whole body, the rest read now, is the one the manifest names.
    bool MatchesManifest(const ChannelManifest& manifest) {
        char rest[4096];
        while (Read(rest, sizeof rest) != 0) {
        }
        return size_ == manifest.releaseBlob.size && hasher_.Finish() == manifest.releaseBlob.sha256;
    }

private:
    HttpDocument& document_;
    Sha256Hasher hasher_;
    std::uint64_t size_ = 0;
    bool transferFailed_ = false;
};

// The file list from one server, read as it arrives: a large game's list is never held whole. Nothing
// read counts until the whole body proves to be the list the manifest vouches for; a body that does
// not fails that check, however it fails to parse.
ReleaseListDocument FetchListFrom(HttpSession& session, const std::string& url, const ChannelManifest& manifest) {
    HttpDocument document(session, url);
    CheckDocumentStatus(document.status());
    CheckedListSource source(document);
    std::exception_ptr parseFailure;
    ReleaseListDocument list;
    try {
        list = ParseReleaseList(source, manifest.releaseBlob.size);
    } catch (const std::exception&) {
        if (source.transferFailed()) throw;
        parseFailure = std::current_exception();
    }
    if (!source.MatchesManifest(manifest)) Fail("Release file list check failed.", "版本文件列表校验失败。");
    if (parseFailure) std::rethrow_exception(parseFailure);
    return list;
}

// The file list the manifest vouches for, from the server that gave the manifest or else from the others
// in turn: the manifest pins its bytes, so any server will do. Throws the first server's failure.
ReleaseListDocument FetchCheckedList(HttpSession& session, const MirrorSet& mirrors, std::size_t first,
                                     const ChannelManifest& manifest) {
    std::exception_ptr firstFailure;
    for (std::size_t i = 0; i < mirrors.size(); ++i) {
        const std::size_t mirror = (first + i) % mirrors.size();
        try {
            return FetchListFrom(session, StoreUrl(mirrors.BaseUrl(mirror), manifest.release), manifest);
        } catch (const std::exception&) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    std::rethrow_exception(firstFailure);
}

}  // namespace

RemoteRelease Updater::FetchRelease() const {
    HttpSession session;
    // One value for every request; it only keeps caches along the way from answering.
    const std::string query = "?t=" + std::to_string(static_cast<long long>(std::time(nullptr)));
    const MirrorSet servers(BaseUrls());

    // Every server is asked, so that one replaying an older signed manifest is passed over for the others.
    std::vector<std::optional<SignedManifest>> offers(servers.size());
    std::vector<std::optional<std::uint64_t>> sequences(servers.size());
    std::exception_ptr firstFailure;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        try {
            offers[i] = FetchSignedManifest(session, *this, servers.BaseUrl(i), query);
            // A manifest from before the numbering counts as 0: it is refused once a number was seen.
            sequences[i] = offers[i]->manifest.sequence.value_or(0);
        } catch (const std::exception&) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    const std::optional<std::size_t> chosen = NewestOffer(sequences);
    if (!chosen) std::rethrow_exception(firstFailure);
    SignedManifest& offer = *offers[*chosen];
    const ChannelManifest& manifest = offer.manifest;
    if (!cacheDir.empty() && *sequences[*chosen] < SeenSequence(cacheDir, channel)) {
        Fail("The update server offered an older release than this computer has already seen. Update refused.",
             "更新服务器提供的版本比本机已见过的更旧，已拒绝更新。");
    }

    RemoteRelease release;
    release.manifestText = std::move(offer.manifestText);
    release.signatureText = std::move(offer.signatureText);
    release.servedBy = servers.BaseUrl(*chosen);
    ReleaseListDocument list = FetchCheckedList(session, servers, *chosen, manifest);
    CheckListTarget(list, manifest, nullptr);

    release.launcher = LauncherInfoOf(manifest);
    if (!cacheDir.empty()) {
        // The cache keeps the last verified manifest even when its file list fails below.
        try {
            CreateDirectories(cacheDir);
            WriteFileAtomic(JoinPath(cacheDir, kChannelFile), release.manifestText);
            WriteFileAtomic(JoinPath(cacheDir, kChannelSignatureFile), release.signatureText);
            if (manifest.sequence) RememberSequence(cacheDir, channel, *manifest.sequence);
        } catch (const std::runtime_error&) {
        }
    }
    ReadReleaseContent(manifest, std::move(list), release);
    if (HasExpired(release.expires)) throw ReleaseExpired(std::move(release));
    return release;
}

LauncherInfo Updater::LoadCachedLauncherInfo() const {
    if (cacheDir.empty()) return {};
    const std::string manifest = ReadWholeFile(JoinPath(cacheDir, kChannelFile), kSmallFileLimit);
    if (manifest.empty()) return {};
    try {
        const std::string signature = ReadWholeFile(JoinPath(cacheDir, kChannelSignatureFile), kSmallFileLimit);
        if (!VerifySignature(manifest, signature, publicKeyPem)) return {};
        return LauncherInfoFromManifest(ParseJson(manifest));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vk

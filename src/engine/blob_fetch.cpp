/*
 * Downloads a content blob by its SHA-256 from the updater's base URLs in turn, accepting only a
 * 200 response whose length and digest both match. A stop flag is checked before the first request
 * and on every read, and it ends the whole fetch with Cancelled.
 */
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/store_layout_portable.h"
#include "engine/updater.h"
#include "infra/errors.h"
#include "infra/http.h"
#include "infra/language_portable.h"
#include "infra/sha256.h"

namespace vk {

namespace {

std::string FetchBlobFrom(HttpSession& session, const std::string& url, const std::string& sha256, std::uint64_t size,
                          const std::function<void(std::uint64_t, std::uint64_t)>& onRead) {
    HttpResponse response = HttpGetToMemory(session, url, onRead);
    if (response.status != 200) {
        throw std::runtime_error(Localized("Download failed: HTTP ", "下载失败 HTTP ") +
                                 std::to_string(response.status));
    }
    // The size is compared first, so a body of the wrong length is refused without being hashed.
    if (response.body.size() != size || Sha256Hex(response.body) != sha256) {
        throw std::runtime_error(Localized("Downloaded data failed verification.", "下载内容校验失败。"));
    }
    return std::move(response.body);
}

}  // namespace

std::string Updater::FetchBlob(const std::string& sha256, std::uint64_t size, std::atomic<std::uint64_t>* progress,
                               const std::atomic<bool>* stop) const {
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    if (stopped()) throw Cancelled();
    HttpSession session;
    const auto onRead = [progress, &stopped](std::uint64_t received, std::uint64_t) {
        // Stores the bytes received so far, then throws Cancelled from inside the read when a stop
        // is requested, abandoning the transfer.
        if (progress != nullptr) progress->store(received);
        if (stopped()) throw Cancelled();
    };
    // Each server in turn until one delivers the right bytes; the first server's failure when none does.
    const std::vector<std::string> bases = BaseUrls();
    std::exception_ptr firstFailure;
    for (const std::string& base : bases) {
        try {
            return FetchBlobFrom(session, StoreUrl(base, BlobAddress(sha256)), sha256, size, onRead);
        } catch (const Cancelled&) {
            // Cancelled is rethrown at once, so a stop never falls through to the next server.
            throw;
        } catch (const std::exception&) {
            if (!firstFailure) firstFailure = std::current_exception();
            // A stop seen after a server's failure ends the loop, and that failure is reported
            // rather than Cancelled.
            if (stopped()) break;
        }
    }
    std::rethrow_exception(firstFailure);
}

}  // namespace vk

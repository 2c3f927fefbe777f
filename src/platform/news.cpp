/*
 * Gets the news list from the configured servers and caches the raw body in the cache folder, so
 * LoadCachedNews can show the list without a network request. Only servers reached over HTTPS or
 * on a loopback host are used. A refresh tries them in order, returns the first body that parses
 * and stores it. Reading the cache repeats the trust check on the main base URL and the size
 * limit, and turns any failure into an empty list.
 */
#include "platform/news.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/document_fetch.h"
#include "engine/store_layout_portable.h"
#include "infra/files.h"
#include "infra/http.h"
#include "infra/language_portable.h"
#include "infra/paths.h"

namespace vk {

namespace {

std::wstring CachedNewsPath(const Updater& config) { return JoinPath(config.cacheDir, L"news.json"); }

// One to three decimal digits; the value is not checked, so "999" passes while "" and "0127" fail.
bool IsAddressNumber(const std::wstring& part) {
    return !part.empty() && part.size() <= 3 && part.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// localhost, or 127.0.0.0/8 written as four numbers.
bool IsLoopbackHost(const std::wstring& host) {
    if (_wcsicmp(host.c_str(), L"localhost") == 0) return true;
    int parts = 0;
    for (std::size_t start = 0; start <= host.size(); ++parts) {
        const std::size_t dot = std::min(host.find(L'.', start), host.size());
        const std::wstring part = host.substr(start, dot - start);
        if (!IsAddressNumber(part) || (parts == 0 && part != L"127")) return false;
        start = dot + 1;
    }
    return parts == 4;
}

// Passed to FetchDocument as its size check: a body fails when either its received or its
// announced size passes kNewsBodyLimit.
void RefuseAboveLimit(std::uint64_t received, std::uint64_t announced) {
    if (received > kNewsBodyLimit || announced > kNewsBodyLimit) {
        throw std::runtime_error(Localized("The news file is too large.", "动态文件过大。"));
    }
}

void StoreNews(const Updater& config, const std::string& body) {
    // With no cache folder configured, nothing is written.
    if (config.cacheDir.empty()) return;
    try {
        CreateDirectories(config.cacheDir);
        WriteFileAtomic(CachedNewsPath(config), body);
    } catch (const std::exception&) {
        // Another refresh may be writing the same file; the list is shown all the same.
    }
}

}  // namespace

// An address CrackUrl cannot parse counts as untrusted instead of failing.
bool NewsSourceTrusted(const std::string& baseUrl) {
    try {
        const ParsedUrl url = CrackUrl(baseUrl);
        return url.https || IsLoopbackHost(url.host);
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<NewsItem> RefreshNews(const Updater& config) {
    // The time query keeps caches on the way from answering with an old list.
    const std::string query = "?t=" + std::to_string(std::time(nullptr));
    HttpSession session;
    // The first trusted server that answers; the first one's failure when none does.
    std::exception_ptr firstFailure;
    // When every base is untrusted, no failure is recorded and the result is an empty list.
    for (const std::string& base : config.BaseUrls()) {
        if (!NewsSourceTrusted(base)) continue;
        try {
            const std::string body = FetchDocument(session, StoreUrl(base, kNewsAddress) + query, RefuseAboveLimit);
            // Parsed before it is stored, so a body that fails to parse never replaces the cached
            // file.
            std::vector<NewsItem> items = ParseNews(body);
            StoreNews(config, body);
            return items;
        } catch (const std::exception&) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    return {};
}

std::vector<NewsItem> LoadCachedNews(const Updater& config) {
    // The cache is read only while the main base URL is trusted.
    if (config.cacheDir.empty() || !NewsSourceTrusted(config.baseUrl)) return {};
    const std::wstring path = CachedNewsPath(config);
    if (FileSizeOf(path) > kNewsBodyLimit) return {};
    try {
        const std::string text = ReadWholeFile(path);
        // An empty file reads as no news rather than as a parse failure.
        return text.empty() ? std::vector<NewsItem>{} : ParseNews(text);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vk

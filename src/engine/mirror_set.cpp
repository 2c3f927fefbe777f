/*
 * Tracks each server's health for one run under a single mutex: failures in a row, whether the
 * server is avoided, and bytes served. Choose ranks the servers, Succeeded clears a failure
 * streak, and Failed marks a server avoided after kMirrorFailuresToAvoid failures in a row when
 * more than one server exists. The free functions pick the newest manifest offer, build the
 * deduplicated URL list and cut the host out of a URL.
 */
#include "engine/mirror_set.h"

#include <algorithm>
#include <tuple>

namespace vk {

MirrorSet::MirrorSet(std::vector<std::string> baseUrls) : baseUrls_(std::move(baseUrls)), health_(baseUrls_.size()) {}

std::size_t MirrorSet::Choose(std::uint32_t failedHere) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto rank = [&](std::size_t i) {
        // Tuples compare left to right, with false before true. For example, if server 0 failed on
        // this request and server 1 did not, and neither is avoided, server 1 wins even with more
        // failures in a row.
        return std::make_tuple(health_[i].avoided, (failedHere & MirrorBit(i)) != 0, health_[i].failuresInRow, i);
    };
    // Only a strictly lower rank replaces best, so the index tie-break keeps the earliest server.
    std::size_t best = 0;
    for (std::size_t i = 1; i < health_.size(); ++i) {
        if (rank(i) < rank(best)) best = i;
    }
    return best;
}

void MirrorSet::Succeeded(std::size_t mirror, std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A success clears the streak but not avoided, which stays set for the rest of the run.
    health_[mirror].failuresInRow = 0;
    health_[mirror].bytesServed += bytes;
}

void MirrorSet::Failed(std::size_t mirror) {
    std::lock_guard<std::mutex> guard(mutex_);
    Health& health = health_[mirror];
    ++health.failuresInRow;
    // Only when another server is left: a single one keeps today's retries and nothing else.
    if (health.failuresInRow >= kMirrorFailuresToAvoid && health_.size() > 1) health.avoided = true;
}

bool MirrorSet::Avoided(std::size_t mirror) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return health_[mirror].avoided;
}

std::vector<std::uint64_t> MirrorSet::BytesServed() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::uint64_t> bytes;
    for (const Health& health : health_) bytes.push_back(health.bytesServed);
    return bytes;
}

std::optional<std::size_t> NewestOffer(const std::vector<std::optional<std::uint64_t>>& sequences) {
    std::optional<std::size_t> newest;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (sequences[i] && (!newest || *sequences[i] > *sequences[*newest])) newest = i;
    }
    return newest;
}

std::vector<std::string> StoreBaseUrls(const std::string& baseUrl, const std::vector<std::string>& mirrors) {
    std::vector<std::string> urls;
    const auto add = [&](const std::string& url) {
        if (!url.empty() && std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
    };
    add(baseUrl);
    for (const std::string& mirror : mirrors) add(mirror);
    return urls;
}

std::string MirrorHost(const std::string& baseUrl) {
    const std::size_t scheme = baseUrl.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = baseUrl.find('/', start);
    return baseUrl.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vk

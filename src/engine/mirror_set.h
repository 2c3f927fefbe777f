#pragma once
// The update servers of one run: the base URL first, then the mirrors, all serving the same store. Every
// request asks which one to use; a failure there (a connection error, a 5xx, a time-out, a stall, bytes
// that fail their check) sends that request's next attempt to another, and a server that keeps failing
// is left alone for the rest of the run. Shared by all connections of a run.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// A server's bit in a set of servers (bit i for server i; servers past the 32nd have none).
inline std::uint32_t MirrorBit(std::size_t mirror) { return mirror < 32 ? 1u << mirror : 0; }

// Failures in a row after which a server is avoided for the rest of the run.
inline constexpr unsigned kMirrorFailuresToAvoid = 3;

class MirrorSet {
public:
    explicit MirrorSet(std::vector<std::string> baseUrls);

    std::size_t size() const { return baseUrls_.size(); }
    const std::string& BaseUrl(std::size_t mirror) const { return baseUrls_[mirror]; }

    // The healthiest server for a request: not avoided, not one the request already failed on (bit i of
    // `failedHere` for server i), the fewest failures in a row, then the first in order. When every server
    // is ruled out, still the best of them, so the request's own attempt count decides when to give up.
    std::size_t Choose(std::uint32_t failedHere = 0) const;

    void Succeeded(std::size_t mirror, std::uint64_t bytes = 0);
    void Failed(std::size_t mirror);

    bool Avoided(std::size_t mirror) const;
    // Bytes each server delivered in requests that succeeded, by position.
    std::vector<std::uint64_t> BytesServed() const;

private:
    struct Health {
        unsigned failuresInRow = 0;
        bool avoided = false;
        std::uint64_t bytesServed = 0;
    };

    const std::vector<std::string> baseUrls_;
    mutable std::mutex mutex_;
    std::vector<Health> health_;
};

// Of the sequences the servers offered (none where a server gave no verified manifest), the server with the
// highest, the first in order among equals; none when no server offered one.
std::optional<std::size_t> NewestOffer(const std::vector<std::optional<std::uint64_t>>& sequences);

// The base URL followed by the mirrors, without empty entries or repeats.
std::vector<std::string> StoreBaseUrls(const std::string& baseUrl, const std::vector<std::string>& mirrors);

// The host of a base URL as people read it ("https://a.example.com:8443/velkar" -> "a.example.com:8443").
std::string MirrorHost(const std::string& baseUrl);

}  // namespace vk

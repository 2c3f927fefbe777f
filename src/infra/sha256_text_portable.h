#pragma once
// A digest as a record of the release or of the installation holds it. Records of a large game
// number a hundred thousand, so the text a document gives is kept in the least room that still gives
// it back exactly: 64 lower-case hexadecimal digits (every digest the publisher writes) as their 32
// bytes, any other text (which the readers refuse, pass over, or which never matches) as it is.
#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

class Sha256Text {
public:
    Sha256Text() = default;
    // Implicit, as the text it stands for: records are written with digest texts.
    Sha256Text(std::string_view text);
    Sha256Text(const std::string& text) : Sha256Text(std::string_view(text)) {}
    Sha256Text(const char* text) : Sha256Text(std::string_view(text)) {}
    Sha256Text(const Sha256Text& other);
    Sha256Text& operator=(const Sha256Text& other);
    Sha256Text(Sha256Text&&) noexcept = default;
    Sha256Text& operator=(Sha256Text&&) noexcept = default;

    // The text exactly as it was given.
    std::string str() const;
    operator std::string() const { return str(); }

    bool empty() const { return !isDigest_ && (other_ == nullptr || other_->empty()); }
    // True for exactly 64 characters from 0-9 and a-f (IsSha256Hex of the text).
    bool IsLowerCaseHex() const { return isDigest_; }

    friend bool operator==(const Sha256Text& a, const Sha256Text& b);
    friend bool operator==(const Sha256Text& a, std::string_view b);
    friend bool operator==(const Sha256Text& a, const std::string& b) { return a == std::string_view(b); }
    friend bool operator==(const Sha256Text& a, const char* b) { return a == std::string_view(b); }
    // The text joined with another, as for a blob's name or address.
    friend std::string operator+(const Sha256Text& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const Sha256Text& b) { return std::string(a).append(b.str()); }
    // Byte order of the texts, so that tables by digest keep the order of the texts.
    friend std::strong_ordering operator<=>(const Sha256Text& a, const Sha256Text& b);

private:
    // The 64 digits of a digest; valid only when isDigest_.
    std::array<char, 64> Digits() const;
    // The text when it is no digest.
    std::string_view Other() const { return other_ ? std::string_view(*other_) : std::string_view(); }

    std::array<std::uint8_t, 32> bytes_{};
    std::unique_ptr<const std::string> other_;  // any other text; null for an empty one
    bool isDigest_ = false;
};

}  // namespace vk

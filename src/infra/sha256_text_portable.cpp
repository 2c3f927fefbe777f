/*
 * Keeps a digest text in the least room that gives it back exactly. The constructor decodes a
 * 64-character lower-case hexadecimal text into 32 bytes and keeps any other non-empty text as its
 * own heap string. str() rebuilds the original from whichever form is held. Equality and ordering
 * work on the bytes when both sides are digests, and on the texts otherwise.
 */
#include "infra/sha256_text_portable.h"

namespace vk {
namespace {

int LowerHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// A 64-character text with an upper-case digit, such as "AB…", fails at its first pair. isDigest_
// turns false, which stops the loop, and the text is then kept as other text, so str() gives back
// "AB…" unchanged.
Sha256Text::Sha256Text(std::string_view text) {
    if (text.size() == 64) {
        isDigest_ = true;
        for (std::size_t i = 0; i < 32 && isDigest_; ++i) {
            const int high = LowerHexValue(text[2 * i]);
            const int low = LowerHexValue(text[2 * i + 1]);
            isDigest_ = high >= 0 && low >= 0;
            bytes_[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        if (isDigest_) return;
        // Clears what the pairs before the failing one wrote, so a text that is no digest holds
        // only zero bytes.
        bytes_ = {};
    }
    // An empty text leaves other_ null, which empty() and Other() both read as the empty string.
    if (!text.empty()) other_ = std::make_unique<const std::string>(text);
}

Sha256Text::Sha256Text(const Sha256Text& other)
    : bytes_(other.bytes_),
      other_(other.other_ ? std::make_unique<const std::string>(*other.other_) : nullptr),
      isDigest_(other.isDigest_) {}

Sha256Text& Sha256Text::operator=(const Sha256Text& other) {
    // Builds a copy with its own string, then move-assigns it.
    if (this != &other) *this = Sha256Text(other);
    return *this;
}

std::array<char, 64> Sha256Text::Digits() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<char, 64> digits;
    for (std::size_t i = 0; i < 32; ++i) {
        // Each byte gives two digits, high half first: 0x3A gives '3' then 'a'.
        digits[2 * i] = kDigits[bytes_[i] >> 4];
        digits[2 * i + 1] = kDigits[bytes_[i] & 15];
    }
    return digits;
}

std::string Sha256Text::str() const {
    if (isDigest_) {
        const std::array<char, 64> digits = Digits();
        return std::string(digits.data(), digits.size());
    }
    return std::string(Other());
}

bool operator==(const Sha256Text& a, const Sha256Text& b) {
    // A digest and a text that is no digest never match, since equal texts would have been decoded
    // alike.
    if (a.isDigest_ != b.isDigest_) return false;
    return a.isDigest_ ? a.bytes_ == b.bytes_ : a.Other() == b.Other();
}

bool operator==(const Sha256Text& a, std::string_view b) {
    if (!a.isDigest_) return a.Other() == b;
    const std::array<char, 64> digits = a.Digits();
    return std::string_view(digits.data(), digits.size()) == b;
}

std::strong_ordering operator<=>(const Sha256Text& a, const Sha256Text& b) {
    // Hexadecimal digits of one case sort as their values do, so two digests compare by their bytes.
    if (a.isDigest_ && b.isDigest_) return a.bytes_ <=> b.bytes_;
    return a.str() <=> b.str();
}

}  // namespace vk

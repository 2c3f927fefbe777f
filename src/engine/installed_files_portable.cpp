/*
 * Keeps a path-keyed table in three containers. paths_ holds every path end to end, entries_ holds
 * each entry's offset, length and file, and slots_ is a linear-probing index that stores entry
 * numbers plus one. Insert grows the index so it stays at most half full, which means every probe
 * reaches a free slot. EraseIf compacts entries_ and rebuilds the index from scratch, and lookups
 * compare stored paths byte for byte.
 */
#include "engine/installed_files_portable.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace vk {

InstalledFiles::InstalledFiles(std::initializer_list<std::pair<std::string_view, InstalledFile>> items) {
    for (const auto& [path, file] : items) Set(path, file);
}

void InstalledFiles::Reserve(std::size_t count, std::size_t pathBytes) {
    entries_.reserve(count);
    paths_.reserve(pathBytes);
}

std::size_t InstalledFiles::SlotOf(std::string_view path) const {
    // slots_ always has a power-of-two size (16, then doubling), so the mask wraps a probe around
    // the end. The loop ends because at least half the slots are free.
    const std::size_t mask = slots_.size() - 1;
    const std::size_t home = std::hash<std::string_view>{}(path)&mask;
    for (std::size_t i = home;; i = (i + 1) & mask) {
        if (slots_[i] == 0 || PathOf(entries_[slots_[i] - 1]) == path) return i;
    }
}

void InstalledFiles::Reindex() {
    std::fill(slots_.begin(), slots_.end(), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        slots_[SlotOf(PathOf(entries_[i]))] = static_cast<std::uint32_t>(i + 1);
    }
}

const InstalledFile* InstalledFiles::Find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t entry = slots_[SlotOf(path)];
    return entry == 0 ? nullptr : &entries_[entry - 1].file;
}

std::pair<InstalledFile*, bool> InstalledFiles::Insert(std::string_view path, InstalledFile file) {
    // The index grows before the add. With 8 entries and 16 slots, the 9th gives 18 > 16, so 32
    // slots are cleared and every entry is reindexed.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        slots_.assign(std::max<std::size_t>(slots_.size() * 2, 16), 0);
        Reindex();
    }
    std::uint32_t& slot = slots_[SlotOf(path)];
    if (slot != 0) return {&entries_[slot - 1].file, false};
    // installed.json is read whole into memory, so its paths stay far below 4 GiB.
    if (paths_.size() + path.size() > UINT32_MAX) throw std::length_error("installed files");
    entries_.push_back(
        {static_cast<std::uint32_t>(paths_.size()), static_cast<std::uint32_t>(path.size()), std::move(file)});
    paths_.append(path);
    slot = static_cast<std::uint32_t>(entries_.size());
    return {&entries_.back().file, true};
}

void InstalledFiles::Set(std::string_view path, InstalledFile file) {
    // The entry is overwritten whether the path was new or already present.
    auto [entry, added] = Insert(path);
    *entry = std::move(file);
}

std::vector<InstalledFiles::Item> InstalledFiles::InPathOrder() const {
    std::vector<const Entry*> sorted;
    sorted.reserve(entries_.size());
    for (const Entry& entry : entries_) sorted.push_back(&entry);
    // std::string_view compares as char_traits<char> does: bytes as unsigned char.
    std::sort(sorted.begin(), sorted.end(), [this](const Entry* a, const Entry* b) { return PathOf(*a) < PathOf(*b); });
    std::vector<Item> items;
    items.reserve(sorted.size());
    for (const Entry* entry : sorted) items.push_back({PathOf(*entry), entry->file});
    return items;
}

bool InstalledFiles::operator==(const InstalledFiles& other) const {
    // Equal sizes plus every path found with an equal file are enough, because paths are unique
    // within each table.
    if (size() != other.size()) return false;
    for (const Entry& entry : entries_) {
        const InstalledFile* found = other.Find(PathOf(entry));
        if (found == nullptr || !(*found == entry.file)) return false;
    }
    return true;
}

}  // namespace vk

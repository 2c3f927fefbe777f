#pragma once
// The files installed.json records, by release path (exact bytes). A large game records a hundred
// thousand, so they take a few allocations rather than several each: the paths one after the other
// in one text, the entries in one array, and an open-addressing index of the entries by path.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/sha256_text_portable.h"

namespace vk {

struct InstalledFile {
    Sha256Text sha256;
    std::uint64_t size = 0;

    bool operator==(const InstalledFile&) const = default;
};

class InstalledFiles {
public:
    // One entry as iteration gives it.
    struct Item {
        std::string_view path;
        const InstalledFile& file;
    };

    InstalledFiles() = default;
    InstalledFiles(std::initializer_list<std::pair<std::string_view, InstalledFile>> items);

    // Room for `count` entries whose paths take `pathBytes`, so that neither moves as entries are added.
    // The room is only reserved: a bound far above what is added costs address space, not memory.
    // (The index of the entries grows with them: it is touched whole.)
    void Reserve(std::size_t count, std::size_t pathBytes);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    const InstalledFile* Find(std::string_view path) const;
    bool Contains(std::string_view path) const { return Find(path) != nullptr; }

    // The file under the path: the one there already (second: false), or `file`, added (true). The
    // pointer holds until the next change.
    std::pair<InstalledFile*, bool> Insert(std::string_view path, InstalledFile file = {});
    // The path now names `file`, whether it named another before or nothing.
    void Set(std::string_view path, InstalledFile file);

    // Removes every entry whose path the predicate accepts; true when it removed any.
    template <class Predicate>
    bool EraseIf(Predicate remove) {
        std::vector<Entry> kept;
        kept.reserve(entries_.size());
        for (Entry& entry : entries_) {
            if (!remove(PathOf(entry))) kept.push_back(std::move(entry));
        }
        if (kept.size() == entries_.size()) return false;
        entries_ = std::move(kept);
        Reindex();
        return true;
    }
    bool Erase(std::string_view path) {
        return EraseIf([path](std::string_view other) { return other == path; });
    }

    // Every entry, in the order they were added. The paths given out stay where they are until an
    // entry is added.
    class Iterator;
    Iterator begin() const;
    Iterator end() const;

    // Every entry in path order (bytes compared as unsigned), as installed.json lists them.
    std::vector<Item> InPathOrder() const;

    // The same paths, each with the same file; the order they were added in does not count.
    bool operator==(const InstalledFiles& other) const;

private:
    struct Entry {
        std::uint32_t pathStart = 0;
        std::uint32_t pathLength = 0;
        InstalledFile file;
    };

    std::string_view PathOf(const Entry& entry) const {
        return std::string_view(paths_).substr(entry.pathStart, entry.pathLength);
    }
    // The slot holding the path's entry, or the free one where it belongs.
    std::size_t SlotOf(std::string_view path) const;
    void Reindex();

    std::string paths_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // entry index + 1, 0 for a free slot; never more than half full
};

class InstalledFiles::Iterator {
public:
    Iterator(const InstalledFiles& files, std::size_t index) : files_(&files), index_(index) {}
    Item operator*() const { return {files_->PathOf(files_->entries_[index_]), files_->entries_[index_].file}; }
    Iterator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

private:
    const InstalledFiles* files_;
    std::size_t index_;
};

inline InstalledFiles::Iterator InstalledFiles::begin() const { return Iterator(*this, 0); }
inline InstalledFiles::Iterator InstalledFiles::end() const { return Iterator(*this, entries_.size()); }

}  // namespace vk

/*
 * Lists the game's files in an installation once, so an update can answer size and stale-file
 * questions without one file-system query per file. The constructor lists the install folder's own
 * files, then walks each top-level folder the release (or the record) uses through ListFiles,
 * feeding every file to Add. Add packs release paths into one text with start offsets and keeps
 * sizes in a parallel vector. Index then builds an open-addressing table keyed by release path
 * with ASCII case ignored. Every query goes through SlotOf on that table, so the terminal offset
 * and Index must both be in place before any query.
 */
#include "engine/game_listing.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

#include "engine/file_check.h"
#include "engine/install_layout.h"
#include "engine/release_path_portable.h"
#include "infra/handles.h"
#include "infra/paths.h"
#include "infra/text.h"

namespace vk {

namespace {

// Only names with a surrogate code unit, paired or not, can fail to come back unchanged from their
// release path, so Add compares round trips for these names alone.
bool HasSurrogate(const std::wstring& path) {
    return std::any_of(path.begin(), path.end(), [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; });
}

// Compares each backslash-separated component with the metadata folder name, case ignored:
// "a\.VKLAUNCHER\b" matches on its second component.
bool HasMetadataComponent(const std::wstring& relative) {
    for (std::size_t start = 0; start <= relative.size();) {
        // With no further backslash, find gives npos and min clamps it to the end; start then
        // becomes size + 1 and the loop ends.
        const std::size_t end = std::min(relative.find(L'\\', start), relative.size());
        if (_wcsicmp(relative.substr(start, end - start).c_str(), kMetadataFolderName) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A file directly at the top, such as "readme.txt", has no slash and adds no folder.
void AddTopFolder(std::string_view path, std::set<std::string>& folders) {
    const size_t slash = path.find('/');
    if (slash != std::string_view::npos) folders.insert(ToLowerAscii(std::string(path.substr(0, slash))));
}

}  // namespace

std::set<std::string> ReleaseTopFolders(const RemoteRelease& release) {
    std::set<std::string> folders;
    for (const ReleaseFile& file : release.files) AddTopFolder(file.path, folders);
    return folders;
}

std::set<std::string> RecordTopFolders(const InstalledState& record) {
    std::set<std::string> folders;
    // A large record names a hundred thousand files in a few folders: a path under the same folder as the
    // one before adds nothing.
    std::string_view previous;
    // Skipping a repeated top folder only saves work; the set would drop the duplicate anyway, so
    // order does not affect the result.
    for (const auto& [path, file] : record.files) {
        const std::string_view top = path.substr(0, path.find('/'));
        if (top == previous) continue;
        previous = top;
        AddTopFolder(path, folders);
    }
    return folders;
}

// Looks one level deep only; if the folder cannot be opened, both outputs are left as they were.
void ListInstallRoot(const std::wstring& installDir, const std::set<std::string>& topFolders,
                     std::vector<ListedFile>& rootFiles, std::vector<std::wstring>& gameFolders) {
    WIN32_FIND_DATAW entry;
    UniqueFind find(FindFirstFileW(JoinPath(installDir, L"*").c_str(), &entry));
    if (!find) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // The size joins two 32-bit halves: high 1 and low 5 give 4294967301.
            rootFiles.push_back({name, (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow});
        } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   topFolders.count(ToLowerAscii(WideToUtf8(name)))) {
            gameFolders.push_back(name);
        }
    } while (FindNextFileW(find.get(), &entry));
}

GameListing::GameListing(const std::wstring& installDir, const RemoteRelease& release)
    : GameListing(installDir, ReleaseTopFolders(release)) {}

GameListing::GameListing(const std::wstring& installDir, const std::set<std::string>& topFolders)
    : installDir_(installDir) {
    std::vector<ListedFile> rootFiles;
    std::vector<std::wstring> gameFolders;
    ListInstallRoot(installDir, topFolders, rootFiles, gameFolders);
    for (const ListedFile& file : rootFiles) Add(file.path, file.size);
    const auto add = [this](const std::wstring& path, std::uint64_t size) { Add(path, size); };
    // In non-refusing mode, links are skipped rather than thrown on, Saved folders are passed
    // over, and emptyFolders_ collects folders that were empty.
    for (const std::wstring& folder : gameFolders) ListFiles(installDir, folder, add, false, &emptyFolders_);
    // Closes the last path so ReleasePath(FileCount() - 1) has an end; Index reads every path, so
    // this must come first.
    releasePathStarts_.push_back(releasePathText_.size());
    Index();
}

void GameListing::Index() {
    // Slots store index + 1 in 32 bits, so the count must stay below UINT32_MAX.
    if (sizes_.size() >= UINT32_MAX) throw std::length_error("game listing");
    // Twice as many slots as files, and at least 16, keeps the table at most half full, so probing
    // always reaches a free slot.
    slots_.assign(std::max<std::size_t>(sizes_.size() * 2, 16), 0);
    ambiguous_.assign(sizes_.size(), false);
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        std::uint32_t& slot = slots_[SlotOf(ReleasePath(i))];
        if (slot == 0) {
            slot = static_cast<std::uint32_t>(i + 1);
        } else {
            // The first file under a path keeps the slot. A second one, such as "A.txt" after
            // "a.txt", marks the first as ambiguous and gets no slot of its own.
            ambiguous_[slot - 1] = true;
        }
    }
}

std::size_t GameListing::SlotOf(std::string_view releasePath) const {
    // Linear probing from the hash. It stops at the first free slot or at the slot whose path
    // matches with case ignored.
    for (std::size_t i = IgnoringAsciiCaseHash{}(releasePath) % slots_.size();; i = (i + 1) % slots_.size()) {
        if (slots_[i] == 0 || EqualIgnoringAsciiCase(ReleasePath(slots_[i] - 1), releasePath)) return i;
    }
}

std::optional<std::size_t> GameListing::OnlyFileAt(std::string_view releasePath) const {
    const std::uint32_t slot = slots_[SlotOf(releasePath)];
    if (slot == 0 || ambiguous_[slot - 1]) return std::nullopt;
    return slot - 1;
}

void GameListing::Add(const std::wstring& path, std::uint64_t size) {
    const std::size_t start = releasePathText_.size();
    releasePathStarts_.push_back(start);
    AppendReleasePathOf(path, releasePathText_);
    // Before the push, sizes_.size() is the new file's index.
    if (HasSurrogate(path) && DiskPathOf(releasePathText_.substr(start)) != path) {
        namesOfTheirOwn_.emplace(sizes_.size(), path);
    }
    sizes_.push_back(size);
}

std::wstring GameListing::DiskPath(std::size_t i) const {
    const auto own = namesOfTheirOwn_.find(i);
    return own != namesOfTheirOwn_.end() ? own->second : DiskPathOf(std::string(ReleasePath(i)));
}

bool GameListing::IsPresentWithSize(const ReleaseFile& file) const {
    const std::optional<std::size_t> listed = OnlyFileAt(file.path);
    // Files that are unlisted or listed under two names go to the disk query for their install
    // path.
    if (!listed) return vk::IsPresentWithSize(JoinPath(installDir_, DiskPathOf(file.path)), file);
    return sizes_[*listed] == file.size;
}

void GameListing::RemoveEmptyFolders() const {
    for (const std::wstring& folder : emptyFolders_) {
        if (HasMetadataComponent(folder)) continue;
        // RemoveDirectoryW fails on a folder that has gained entries since it was listed, so only
        // folders that are still empty are removed and their parents climbed.
        if (RemoveDirectoryW(JoinPath(installDir_, folder).c_str())) RemoveEmptyParents(installDir_, folder);
    }
}

// True even when several files share the path.
bool GameListing::Shows(std::string_view releasePath) const { return slots_[SlotOf(releasePath)] != 0; }

std::vector<bool> GameListing::ListedAs(const std::vector<const ReleaseFile*>& files) const {
    std::vector<bool> listed(sizes_.size());
    for (const ReleaseFile* file : files) {
        const std::optional<std::size_t> only = OnlyFileAt(file->path);
        // Ambiguous or unlisted paths mark nothing.
        if (only) listed[*only] = true;
    }
    return listed;
}

}  // namespace vk

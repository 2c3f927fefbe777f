#pragma once
// The game's files in an installation as one listing per folder saw them: the files directly in the
// install folder and every file below the top-level folders that the release uses (Saved folders and
// links excepted, as for every listing of the installation). An update with nothing to do asks it
// for sizes and walks it for stale files, so that neither costs a query per file.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/install_scan.h"
#include "engine/release.h"
#include "engine/release_path_portable.h"

namespace vk {

// The lower-case names of the top-level folders the release's files live in ("velkar", "engine").
std::set<std::string> ReleaseTopFolders(const RemoteRelease& release);
// The same for the files the record names.
std::set<std::string> RecordTopFolders(const InstalledState& record);

// Entries directly in the install folder: files, and the folders among `topFolders` as named on disk.
void ListInstallRoot(const std::wstring& installDir, const std::set<std::string>& topFolders,
                     std::vector<ListedFile>& rootFiles, std::vector<std::wstring>& gameFolders);

class GameListing {
public:
    GameListing(const std::wstring& installDir, const RemoteRelease& release);
    // The files directly in the install folder and below these top-level folders (lower-case names).
    GameListing(const std::wstring& installDir, const std::set<std::string>& topFolders);
    // The index holds views of the listing's own paths.
    GameListing(const GameListing&) = delete;
    GameListing& operator=(const GameListing&) = delete;

    // What IsPresentWithSize answers for the file's install path. The listing answers for the files
    // it shows under one name; any other file is asked about, since the listing cannot rule it out
    // (letter case that differs beyond ASCII, a file behind a link, names that differ only in case).
    bool IsPresentWithSize(const ReleaseFile& file) const;

    // Whether the listing shows a file under this release path (ASCII letter case ignored).
    bool Shows(std::string_view releasePath) const;

    // For each listed file by index, whether it is one of these release files and the only name listed for its
    // path (ASCII letter case ignored).
    std::vector<bool> ListedAs(const std::vector<const ReleaseFile*>& files) const;

    // How many files the listing shows; each is known by its index below.
    std::size_t FileCount() const { return sizes_.size(); }

    // The path of the listed file relative to the install folder, exactly as listed.
    std::wstring DiskPath(std::size_t i) const;

    // The release path of the listed file.
    std::string_view ReleasePath(std::size_t i) const {
        return std::string_view(releasePathText_).substr(releasePathStarts_[i], releasePathStarts_[i + 1] - releasePathStarts_[i]);
    }

    // Removes the folders that were empty when listed, and then each of their parents that is
    // empty, as files deleted since may have left them: together with removing the parents of each
    // deleted file, this removes every empty folder of the game without listing it again. The
    // metadata folder at any depth is left alone; Saved folders and links were never listed.
    void RemoveEmptyFolders() const;

private:
    void Add(const std::wstring& path, std::uint64_t size);
    void Index();
    // The slot of the path's first listed file, or the free one where it belongs.
    std::size_t SlotOf(std::string_view releasePath) const;
    // The file listed under the path; none when no file or more than one is.
    std::optional<std::size_t> OnlyFileAt(std::string_view releasePath) const;

    const std::wstring installDir_;
    // The listed files by index: their release paths one after the other in one text (a large game has
    // a hundred thousand, which need not cost an allocation each), and their sizes.
    std::string releasePathText_;
    std::vector<std::size_t> releasePathStarts_;  // and the end of the last
    std::vector<std::uint64_t> sizes_;
    // The names that their release path does not give back (an unpaired UTF-16 surrogate has no
    // UTF-8), by index, as listed.
    std::map<std::size_t, std::wstring> namesOfTheirOwn_;
    std::vector<std::wstring> emptyFolders_;
    // The listed files by release path (ASCII letter case ignored), in an open-addressing table that
    // holds only an index per slot (the path is the listing's): index + 1, 0 for a free slot; never
    // more than half full.
    std::vector<std::uint32_t> slots_;
    std::vector<bool> ambiguous_;  // by index: another file is listed under the same path
};

}  // namespace vk

/*
 * Windows file helpers for the launcher: size and kind queries from a path's attributes, a bounded
 * read of a whole file, a checked write, whole-file replacement, a free-space query and creation
 * of a directory chain. WriteFileAtomic pairs LauncherDisk's steps with ReplaceFileWhole, and
 * those steps write through WriteAll, so every write goes through the replaceable writeFileCall
 * pointer.
 */
#include "infra/files.h"

#include <windows.h>

#include "infra/errors.h"
#include "infra/file_replace_portable.h"
#include "infra/handles.h"
#include "infra/text.h"

namespace vk {

namespace {

bool ReadAttributes(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

// The launcher's steps of a whole-file replacement. Its temporary has one fixed name per file, so a
// temporary a failed attempt leaves behind is simply overwritten by the next one.
struct LauncherDisk {
    // CREATE_ALWAYS truncates a leftover temporary, and share mode 0 keeps other handles off it
    // while it is written. FlushFileBuffers runs before the handle closes so that the bytes are on
    // disk before Rename.
    void WriteDurably(const std::wstring& temporary, const std::string& bytes) {
        const std::string label = "无法写入 " + WideToUtf8(temporary);
        UniqueHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) ThrowLastError(label);
        WriteAll(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), label);
        if (!FlushFileBuffers(file.get())) ThrowLastError(label);
    }

    void Rename(const std::wstring& temporary, const std::wstring& target) {
        // MOVEFILE_WRITE_THROUGH makes the call return only once the move itself has reached the
        // disk.
        if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ThrowLastError("无法替换 " + WideToUtf8(target));
        }
    }

    void Discard(const std::wstring&) noexcept {}
};

}  // namespace

std::uint64_t FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A missing path or a directory gives 0, the same as an empty file. High 1 and low 5 give
    // 4294967301.
    if (!ReadAttributes(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool IsRegularFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ReadAttributes(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::wstring& path, std::uint64_t limit) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // Any failure, or a size above limit, returns an empty string, which cannot be told apart from
    // an empty file. A single ReadFile is made, and a short read shortens the result.
    if (!file || !GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > limit) return {};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return {};
    bytes.resize(read);
    return bytes;
}

// WriteAll writes through this pointer, which starts as WriteFile and can be swapped.
WriteFileCall writeFileCall = &WriteFile;

void WriteAll(HANDLE file, const void* bytes, DWORD length, const std::string& label) {
    DWORD written = 0;
    if (!writeFileCall(file, bytes, length, &written, nullptr)) ThrowLastError(label);
    if (written != length) {
        // A short write sets no error code of its own.
        SetLastError(ERROR_WRITE_FAULT);
        ThrowLastError(label);
    }
}

void WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
    LauncherDisk disk;
    // The temporary is the path with ".tmp" appended, so "C:\a\m.json" uses "C:\a\m.json.tmp".
    ReplaceFileWhole(disk, path, path + L".tmp", bytes);
}

bool QueryVolumeFreeSpace(const std::wstring& folder, std::uint64_t& freeBytes) {
    ULARGE_INTEGER available{};
    // This is the space available to the calling user. freeBytes is left untouched on failure.
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return false;
    freeBytes = available.QuadPart;
    return true;
}

void CreateDirectories(const std::wstring& path) {
    // Starting at 3 skips a drive root such as "C:\". Each backslash ends a prefix, and the whole
    // path comes last, so "C:\a\b" creates "C:\a" and then "C:\a\b". Existing levels are passed
    // over.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != L'\\') continue;
        const std::wstring prefix = path.substr(0, i);
        if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            ThrowLastError("无法创建目录 " + WideToUtf8(prefix));
        }
    }
}

}  // namespace vk

#pragma once
// The one way a document is replaced whole, in the launcher and in the publisher tools: the new bytes
// go to a temporary beside the file and reach the disk before the temporary is renamed over the
// file, so a reader, or the next start after a crash, finds the old content or the new, never a mix.
#include <string>

namespace vk {

// Disk supplies the platform's steps, each throwing the error its program shows:
//   WriteDurably(temporary, bytes)  creates the temporary, writes every byte, flushes it to the disk
//                                   and closes it
//   Rename(temporary, target)       replaces the target with the temporary
//   Discard(temporary)              after a failed step; never throws
template <typename Disk, typename Path>
void ReplaceFileWhole(Disk& disk, const Path& target, const Path& temporary, const std::string& bytes) {
    try {
        disk.WriteDurably(temporary, bytes);
        disk.Rename(temporary, target);
    } catch (...) {
        disk.Discard(temporary);
        throw;
    }
}

}  // namespace vk

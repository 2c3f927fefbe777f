/*
 * Reads an installation's record and its file listing, with the listing on another thread.
 * ReadInstallation lists the release's folders while this thread loads the record.
 * InstallationAhead loads the record and lists the folders it names in the background, and For,
 * callable once, waits for that task and lists again when the release's folders differ.
 */
#include "engine/installation_read.h"

#include "engine/updater.h"

namespace vk {

InstallationRead ReadInstallation(const Updater& updater, const RemoteRelease& release) {
    // The lambda captures by reference, which holds because a std::async future waits in its
    // destructor, even when the record load throws first.
    auto listing = std::async(std::launch::async, [&] {
        return std::make_unique<GameListing>(updater.installDir, release);
    });
    InstallationRead read;
    read.record = updater.LoadInstalledState();
    read.listing = listing.get();
    return read;
}

InstallationAhead::InstallationAhead(const Updater& updater) : installDir_(updater.installDir) {
    // The lambda captures the Updater by value, so the task does not depend on the caller's object
    // outliving it.
    reading_ = std::async(std::launch::async, [updater] {
        Read read;
        read.installation.record = updater.LoadInstalledState();
        read.listedFolders = RecordTopFolders(read.installation.record);
        try {
            read.installation.listing = std::make_unique<GameListing>(updater.installDir, read.listedFolders);
        } catch (const std::exception&) {
            read.listingFailure = std::current_exception();
        }
        return read;
    });
}

InstallationRead InstallationAhead::For(const RemoteRelease& release) {
    Read read = reading_.get();
    const std::set<std::string> folders = ReleaseTopFolders(release);
    // A failed listing of other folders is dropped unseen, because the new listing replaces it.
    if (read.listedFolders != folders) {
        read.installation.listing = std::make_unique<GameListing>(installDir_, folders);
    } else if (read.listingFailure) {
        std::rethrow_exception(read.listingFailure);
    }
    return std::move(read.installation);
}

}  // namespace vk

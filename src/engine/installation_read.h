#pragma once
// What an update reads of the installation before it compares it with the release: the record and
// the listing of the game's files. A large game takes a while for each, so they are read side by side,
// and the headless updater starts them before it fetches the release.
#include <exception>
#include <future>
#include <memory>
#include <set>
#include <string>

#include "engine/game_listing.h"
#include "engine/release.h"

namespace vk {

struct Updater;

struct InstallationRead {
    InstalledState record;
    std::unique_ptr<GameListing> listing;  // of the release's top-level folders
};

// The record, and the listing made while it is read.
InstallationRead ReadInstallation(const Updater& updater, const RemoteRelease& release);

// The installation read before the release is known: the record, then the listing of the folders its
// files live in, since a new release nearly always uses the same ones (when it does not, its folders
// are listed again once it is known). Reading starts at once, in the background; going away waits
// for it, so a listing is never left running.
class InstallationAhead {
public:
    explicit InstallationAhead(const Updater& updater);

    // The installation as read for this release; once only. Throws what reading it threw.
    InstallationRead For(const RemoteRelease& release);

private:
    struct Read {
        InstallationRead installation;
        std::set<std::string> listedFolders;
        std::exception_ptr listingFailure;  // thrown only if those are the release's folders
    };

    std::wstring installDir_;
    std::future<Read> reading_;
};

}  // namespace vk

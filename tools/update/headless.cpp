/*
 * Runs the updater from the command line with no window. It parses the arguments, builds the
 * update settings from the saved configuration with command-line overrides applied, runs the
 * chosen command and turns the outcome into an exit code. Parse errors give kBadUsage and print
 * the usage text. A Cancelled exception gives kStopped, and any other std::exception gives
 * kFailed.
 */
#include "headless.h"

#include <stdexcept>

#include "commands.h"
#include "configuration/configuration.h"
#include "console.h"
#include "infra/errors.h"
#include "infra/language_portable.h"
#include "infra/paths.h"
#include "options.h"

namespace vk::headless {

namespace {

// Configuration as the launcher reads it, then the command line's overrides.
Updater UpdaterFor(const Options& options) {
    Updater updater = LoadConfiguration().updater;
    // The language is a global setting, not an Updater field, so this assignment lasts beyond the
    // returned Updater.
    if (options.english) useEnglish = *options.english;
    if (options.baseUrl) updater.baseUrl = WithoutTrailingSlashes(*options.baseUrl);
    // Mirrors given on the command line replace the configured list as a whole rather than adding
    // to it.
    if (!options.mirrors.empty()) updater.mirrors = options.mirrors;
    if (options.channel) updater.channel = *options.channel;
    if (options.installDir) updater.installDir = TrimmedFolder(*options.installDir);
    if (options.cacheDir) updater.cacheDir = *options.cacheDir;
    if (options.limitKiB) updater.downloadLimitKiB = *options.limitKiB;
    // The source check runs only after every override is applied, so a base URL or mirror from the
    // command line counts.
    if (!HasUpdateSource(updater)) throw std::runtime_error(NoUpdateSourceMessage());
    return updater;
}

}  // namespace

int RunHeadless(const std::vector<std::wstring>& arguments) {
    Options options;
    try {
        options = ParseOptions(arguments);
    } catch (const std::invalid_argument& e) {
        WriteErr(std::string("velkar-update: ") + e.what() + "\n" + kUsage);
        return kBadUsage;
    }
    try {
        // UpdaterFor runs inside this try, so a configuration or missing-source error exits with
        // kFailed, not kBadUsage.
        return RunCommand(options, UpdaterFor(options));
    } catch (const Cancelled& e) {
        WriteErr(std::string(e.what()) + "\n");
        return kStopped;
    } catch (const std::exception& e) {
        WriteErr(std::string(e.what()) + "\n");
        return kFailed;
    }
}

}  // namespace vk::headless

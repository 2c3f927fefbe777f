/*
 * Turns velkar-update's wide-string arguments into Options and holds the usage text. Each argument
 * is converted to UTF-8 and matched against the known options. An option that takes a value
 * consumes the following argument. Exactly one command word is accepted. Any mismatch throws
 * std::invalid_argument, which the headless runner prints together with kUsage.
 */
#include "options.h"

#include <set>
#include <stdexcept>

#include "configuration/configuration.h"
#include "infra/text.h"

namespace vk::headless {

const char kUsage[] =
    "usage: velkar-update [options] check|update|repair|verify|status\n"
    "  --install-dir DIR   game installation folder\n"
    "  --base-url URL      update server (HTTPS root of the store)\n"
    "  --mirror URL        a further server of the same store, tried after the base URL (repeatable)\n"
    "  --channel NAME      release channel\n"
    "  --cache-dir DIR     per-user cache folder\n"
    "  --select GROUP      with update: select an optional content group first\n"
    "  --limit-rate KIB    download at most KIB KiB a second over all connections (0: no limit)\n"
    "  --lang en|zh        language of messages\n"
    "  --quiet             no progress\n"
    "exit codes: 0 done, 1 failed, 2 bad usage, 3 stopped, 4 verify found a problem\n";

Options ParseOptions(const std::vector<std::wstring>& arguments) {
    static const std::set<std::string> commands = {"check", "update", "repair", "verify", "status"};
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = WideToUtf8(arguments[i]);
        // The lambda advances i so the value is not parsed again as an argument. It takes the next
        // argument as it is, so "--channel --quiet" sets the channel to "--quiet". An option that
        // comes last throws, for example "--channel needs a value".
        auto value = [&]() -> std::wstring {
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--install-dir") {
            // Folder paths stay wide strings, and only the URL and name options are converted to
            // UTF-8.
            options.installDir = value();
        } else if (argument == "--base-url") {
            options.baseUrl = WideToUtf8(value());
        } else if (argument == "--mirror") {
            const std::vector<std::string> mirror = MirrorsFrom(WideToUtf8(value()));
            // A value from which MirrorsFrom yields no entry, or several, is rejected.
            if (mirror.size() != 1) throw std::invalid_argument("--mirror takes one http:// or https:// URL");
            options.mirrors.push_back(mirror.front());
        } else if (argument == "--channel") {
            options.channel = WideToUtf8(value());
        } else if (argument == "--cache-dir") {
            options.cacheDir = value();
        } else if (argument == "--limit-rate") {
            const std::string limit = WideToUtf8(value());
            options.limitKiB = DownloadLimitFrom(limit);
            // DownloadLimitFrom yields 0 both for "0" and for text it cannot read, so the raw text
            // tells them apart. "abc" throws, and so does any other spelling that yields 0, such
            // as "00". Only the literal "0" means no limit.
            if (*options.limitKiB == 0 && limit != "0") throw std::invalid_argument("--limit-rate takes KiB a second");
        } else if (argument == "--select") {
            options.select.push_back(WideToUtf8(value()));
        } else if (argument == "--lang") {
            const std::string language = WideToUtf8(value());
            if (language != "en" && language != "zh") throw std::invalid_argument("--lang takes en or zh");
            options.english = language == "en";
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (commands.count(argument) && options.command.empty()) {
            options.command = argument;
        } else {
            throw std::invalid_argument("unexpected argument " + argument);
        }
    }
    if (options.command.empty()) throw std::invalid_argument("no command given");
    // This is checked after the loop, so --select may come before or after the command word.
    if (!options.select.empty() && options.command != "update") {
        throw std::invalid_argument("--select goes with update");
    }
    return options;
}

}  // namespace vk::headless

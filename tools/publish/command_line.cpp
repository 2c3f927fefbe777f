/*
 * Turns the words after the program name into one of the per-command option structures, or throws
 * UsageError. ParseCommandLine picks a Parse function by the first word. That function hands its
 * OptionRule table to ParseOptions, which checks every word against the table and gathers the
 * values into a map keyed by option name. The Parse function then reads the map with One and All,
 * turns paths into fs::path, and checks the form of each value (plain names, dotted versions,
 * small numbers, UTC times, store paths) before it returns. A missing or repeated option is
 * therefore reported before any malformed value.
 */
#include "command_line.h"

#include <map>
#include <span>

#include "engine/store_layout_portable.h"
#include "file_io.h"
#include "infra/utc_time_portable.h"
#include "path_rules.h"
#include "store.h"

namespace vk::publish {

// The option names in this text are written by hand and are not taken from the kRules tables
// below, so adding or renaming an option means changing both places.
const char kUsage[] =
    "usage:\n"
    "  velkar-publish keygen --private FILE --public FILE\n"
    "  velkar-publish release --store DIR --game DIR --key FILE --channel NAME --build-id ID\n"
    "                 --version VER --launch PATH [--arg ARG]... [--group NAME=PATTERN]...\n"
    "                 [--min-launcher VER] [--launcher-exe FILE --launcher-version VER]\n"
    "                 [--banner FILE] [--release-path PATH] [--published UTC-TIME] [--expires-in DAYS]\n"
    "                 [--wait SECONDS] [--no-chunk-indexes]\n"
    "  velkar-publish refresh --store DIR --key FILE --channel NAME --expires-in DAYS\n"
    "                 [--published UTC-TIME] [--wait SECONDS]\n"
    "  velkar-publish promote --store DIR --key FILE --from CHANNEL --to CHANNEL\n"
    "                 [--published UTC-TIME] [--expires-in DAYS] [--wait SECONDS]\n"
    "  velkar-publish rollback --store DIR --key FILE --channel NAME (--to-build ID | --to-release PATH)\n"
    "                 [--published UTC-TIME] [--expires-in DAYS] [--wait SECONDS]\n"
    "  velkar-publish releases --store DIR [--channel NAME] [--json]\n"
    "  velkar-publish diff --store DIR (--from-build ID | --from-release PATH | --from-channel NAME)\n"
    "                 (--to-build ID | --to-release PATH | --to-channel NAME) [--json]\n"
    "  velkar-publish news --store DIR --file FILE [--wait SECONDS]\n"
    "  velkar-publish verify --store DIR --channel NAME --public FILE [--json]\n"
    "  velkar-publish gc --store DIR [--keep-release PATH]... [--delete] [--wait SECONDS]\n"
    "\n"
    "release, refresh, promote, rollback, news and gc --delete wait up to --wait seconds (default 0) for another\n"
    "writer of the store. promote and rollback sign the channel with its next sequence, so launchers that saw a\n"
    "newer release take the one named; nothing is uploaded again.\n"
    "A manifest with --expires-in is refused by launchers DAYS days after its publication; refresh signs the\n"
    "channel's current release again with a new expiry (run it on a schedule, well before the old one).\n"
    "PATTERN is matched against release paths: \"*\" within one folder, \"**\" across folders.\n"
    "The first --group whose pattern matches a file decides its group.\n";

namespace {

// Ten years: a manifest that expires later protects nobody.
constexpr int kMaxExpiryDays = 3650;

// Once takes a value and may appear at most once; Repeated takes a value each time and may appear
// any number of times; Flag takes no value and may appear at most once.
enum class Kind { Once, Repeated, Flag };

// When required is set, ParseOptions throws if the option never appears, whatever its kind.
struct OptionRule {
    const char* name;
    Kind kind;
    bool required;
};

using Values = std::map<std::string, std::vector<std::string>>;

// Finds the rule by an exact, case-sensitive match of the whole word, so "--store=DIR" is an
// unknown option. Returns a pointer into the caller's table, or null when no rule matches.
const OptionRule* FindRule(std::span<const OptionRule> rules, const std::string& name) {
    for (const OptionRule& rule : rules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

// Goes through the words from left to right. An option word either takes the next word as its
// value or, for a Flag, takes none. A map entry exists only for options that were given, so
// contains() tells whether an option appeared. For example {"--arg", "-windowed", "--arg", "x"}
// gives "--arg" the values {"-windowed", "x"}.
Values ParseOptions(std::span<const std::string> arguments, std::span<const OptionRule> rules) {
    Values values;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const OptionRule* rule = FindRule(rules, arguments[i]);
        if (rule == nullptr) throw UsageError("unknown option " + arguments[i]);
        // operator[] creates the entry before the checks below; if a check fails the whole map is
        // discarded by the throw.
        std::vector<std::string>& slot = values[rule->name];
        // The slot is non-empty only if the same option came earlier, so any second use of a Once
        // or Flag option is rejected.
        if (rule->kind != Kind::Repeated && !slot.empty()) throw UsageError(arguments[i] + " given twice");
        if (rule->kind == Kind::Flag) {
            // An empty string marks that the flag was given; callers test for the flag only with
            // contains().
            slot.emplace_back();
            continue;
        }
        // The value is always the next word, even when it starts with "-" (game arguments do).
        if (i + 1 == arguments.size()) throw UsageError(arguments[i] + " needs a value");
        slot.push_back(arguments[++i]);
    }
    // Required options are checked only after every word is read, so the options may come in any
    // order.
    for (const OptionRule& rule : rules) {
        if (rule.required && !values.contains(rule.name)) throw UsageError(std::string("missing ") + rule.name);
    }
    return values;
}

// Returns the first value, or an empty string when the option is absent. Callers that must tell
// "absent" from "given empty" check contains() first.
std::string One(const Values& values, const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second.front();
}

// Returns every value in command-line order, or an empty list when the option is absent.
std::vector<std::string> All(const Values& values, const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? std::vector<std::string>() : found->second;
}

// Gives nullopt only when the option is absent. A given but empty value still becomes a path.
std::optional<fs::path> OptionalPath(const Values& values, const char* name) {
    if (!values.contains(name)) return std::nullopt;
    return PathFromUtf8(One(values, name));
}

// Versions are compared segment by segment as numbers, so only digits and single dots are
// accepted: anything else would silently count as 0.
bool IsDottedVersion(const std::string& text) {
    // A dot is accepted only after at least one digit of its segment, and the text must end on a
    // digit. "2.4.0" passes. "", ".2", "2..4", "2." and "2.4a" fail.
    bool segmentHasDigit = false;
    for (const char c : text) {
        if (c == '.' && segmentHasDigit) {
            segmentHasDigit = false;
        } else if (c >= '0' && c <= '9') {
            segmentHasDigit = true;
        } else {
            return false;
        }
    }
    return segmentHasDigit;
}

// A whole number of at most six digits.
std::optional<int> SmallNumber(const std::string& text) {
    // The six-digit limit keeps std::stoi within int, since 999999 fits. Leading zeros are
    // accepted ("007" gives 7), and so is "0". Signs, spaces and decimal points are rejected.
    const bool digits = !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
    return digits ? std::optional<int>(std::stoi(text)) : std::nullopt;
}

// Absent means 0, so by default there is no waiting for another writer. "-1", "1.5" and "1000000"
// are rejected.
int WaitSeconds(const Values& values) {
    if (!values.contains("--wait")) return 0;
    const std::string text = One(values, "--wait");
    const std::optional<int> seconds = SmallNumber(text);
    if (!seconds) throw UsageError("--wait must be a number of seconds: " + text);
    return *seconds;
}

// The manifest's publication time as the publisher gave it (YYYY-MM-DDTHH:MM:SSZ), or empty for now.
std::string PublishedTime(const Values& values) {
    // ParseUtcTime is consulted only when the option was given. The text is returned unchanged,
    // not normalised.
    const std::string text = One(values, "--published");
    if (values.contains("--published") && !ParseUtcTime(text)) {
        throw UsageError("--published must be a UTC time such as 2026-12-10T11:46:17Z: " + text);
    }
    return text;
}

// Absent gives nullopt, meaning no expiry. "0", "3651" and anything that is not a plain number
// fail with the same message.
std::optional<int> ExpiresInDays(const Values& values) {
    if (!values.contains("--expires-in")) return std::nullopt;
    const std::string text = One(values, "--expires-in");
    const std::optional<int> days = SmallNumber(text);
    if (!days || *days < 1 || *days > kMaxExpiryDays) {
        throw UsageError("--expires-in must be a number of days from 1 to " + std::to_string(kMaxExpiryDays) + ": " +
                         text);
    }
    return days;
}

// Used for --version and --launch, which have no further form rule here.
void RequireNonEmpty(const std::string& value, const char* option) {
    if (value.empty()) throw UsageError(std::string(option) + " must not be empty");
}

// Applied to channel names, build ids and the names in release references; the rule itself is
// IsPlainName's.
void RequirePlainName(const std::string& value, const char* option) {
    if (!IsPlainName(value)) {
        throw UsageError(std::string(option) + " may hold only letters, digits, \".\", \"_\" and \"-\" and must not "
                                               "start with a dot: " + value);
    }
}

// Delegates to IsDottedVersion, so an empty value is rejected as well.
void RequireVersion(const std::string& value, const char* option) {
    if (!IsDottedVersion(value)) {
        throw UsageError(std::string(option) + " must be dotted numbers such as 2.4.0: " + value);
    }
}

GroupRule ParseGroupRule(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string::npos || equals + 1 == text.size()) {
        throw UsageError("--group needs NAME=PATTERN: " + text);
    }
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// First runs the general store-path check. Then it refuses paths under the blobs and channels
// folders, and any path that starts with a dot. A path that only begins with a folder's name, with
// no slash after it, passes the folder test.
void CheckReleasePathOption(const std::string& path) {
    const std::string problem = ReleasePathProblem(path);
    if (!problem.empty()) throw UsageError("--release-path " + path + " " + problem);
    const auto within = [&path](const char* folder) { return path.starts_with(std::string(folder) + "/"); };
    if (within(kBlobsFolder) || within(kChannelsFolder) || path.starts_with(".")) {
        throw UsageError("--release-path must not lie in blobs/, channels/ or a hidden folder: " + path);
    }
}

// The release an option names: --<side>-release PATH, --<side>-build ID or, where allowed,
// --<side>-channel NAME; exactly one of them.
ReleaseRef ReleaseRefOption(const Values& values, const std::string& side, bool channelAllowed) {
    // One way of naming a release: the full option word and the reference kind it yields.
    struct Form {
        std::string option;
        ReleaseRef::Kind kind;
    };
    // The option words are built from side; for side "--to" they are "--to-build", "--to-release"
    // and, if allowed, "--to-channel".
    std::vector<Form> forms = {{side + "-build", ReleaseRef::Kind::Build}, {side + "-release", ReleaseRef::Kind::Path}};
    if (channelAllowed) forms.push_back({side + "-channel", ReleaseRef::Kind::Channel});
    std::vector<ReleaseRef> given;
    std::string names;
    for (const Form& form : forms) {
        // Builds the list of accepted words for the error message, e.g. "give one of --to-build or
        // --to-release".
        names += (names.empty() ? "" : " or ") + form.option;
        if (values.contains(form.option)) given.push_back({form.kind, One(values, form.option.c_str())});
    }
    // Giving none of the forms and giving two of them are both rejected.
    if (given.size() != 1) throw UsageError("give one of " + names);
    const ReleaseRef& ref = given.front();
    // A release path only has to be a store path; unlike --release-path, it is not kept out of
    // blobs/ or channels/.
    if (ref.kind == ReleaseRef::Kind::Path && !ReleasePathProblem(ref.value).empty()) {
        throw UsageError(side + "-release is not a store path: " + ref.value);
    }
    if (ref.kind == ReleaseRef::Kind::Build) RequirePlainName(ref.value, (side + "-build").c_str());
    if (ref.kind == ReleaseRef::Kind::Channel) RequirePlainName(ref.value, (side + "-channel").c_str());
    return ref;
}

// Both paths are required, so neither is ever empty by absence.
KeygenOptions ParseKeygen(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {{"--private", Kind::Once, true}, {"--public", Kind::Once, true}};
    const Values values = ParseOptions(arguments, kRules);
    return {PathFromUtf8(One(values, "--private")), PathFromUtf8(One(values, "--public"))};
}

// Gathers all values first and validates them afterwards. A bad --published, --expires-in or
// --wait is reported before a bad channel or build id.
ReleaseOptions ParseRelease(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true},          {"--game", Kind::Once, true},
        {"--key", Kind::Once, true},            {"--channel", Kind::Once, true},
        {"--build-id", Kind::Once, true},       {"--version", Kind::Once, true},
        {"--launch", Kind::Once, true},         {"--arg", Kind::Repeated, false},
        {"--group", Kind::Repeated, false},     {"--min-launcher", Kind::Once, false},
        {"--launcher-exe", Kind::Once, false},  {"--launcher-version", Kind::Once, false},
        {"--banner", Kind::Once, false},        {"--release-path", Kind::Once, false},
        {"--published", Kind::Once, false},     {"--wait", Kind::Once, false},
        {"--expires-in", Kind::Once, false},
        {"--no-chunk-indexes", Kind::Flag, false},
    };
    // Any missing required option or repeated single option is reported here, before any value is
    // read.
    const Values values = ParseOptions(arguments, kRules);
    ReleaseOptions options;
    options.store = PathFromUtf8(One(values, "--store"));
    options.game = PathFromUtf8(One(values, "--game"));
    options.key = PathFromUtf8(One(values, "--key"));
    options.channel = One(values, "--channel");
    options.buildId = One(values, "--build-id");
    options.version = One(values, "--version");
    options.launchPath = One(values, "--launch");
    options.launchArgs = All(values, "--arg");
    // Groups keep their command-line order, because the first matching --group decides a file's
    // group.
    for (const std::string& rule : All(values, "--group")) options.groups.push_back(ParseGroupRule(rule));
    if (values.contains("--min-launcher")) options.minLauncher = One(values, "--min-launcher");
    options.launcherExe = OptionalPath(values, "--launcher-exe");
    options.launcherVersion = One(values, "--launcher-version");
    options.banner = OptionalPath(values, "--banner");
    // Chunk indexes are made unless the flag turns them off.
    options.chunkIndexes = !values.contains("--no-chunk-indexes");
    // Without --release-path, the path is derived from the build id. It still goes through
    // CheckReleasePathOption below.
    options.releasePath =
        values.contains("--release-path") ? One(values, "--release-path") : ReleaseListAddress(options.buildId);
    options.published = PublishedTime(values);
    options.expiresInDays = ExpiresInDays(values);
    options.waitSeconds = WaitSeconds(values);

    RequirePlainName(options.channel, "--channel");
    RequirePlainName(options.buildId, "--build-id");
    RequireNonEmpty(options.version, "--version");
    RequireNonEmpty(options.launchPath, "--launch");
    RequireVersion(options.minLauncher, "--min-launcher");
    // The launcher executable and its version must be given together or not at all.
    if (options.launcherExe.has_value() != values.contains("--launcher-version")) {
        throw UsageError("--launcher-exe and --launcher-version go together");
    }
    // The version needs checking only when an executable is given; the check above ensures it was
    // given then.
    if (options.launcherExe) RequireVersion(options.launcherVersion, "--launcher-version");
    CheckReleasePathOption(options.releasePath);
    return options;
}

// Unlike the other commands, refresh requires --expires-in.
RefreshOptions ParseRefresh(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true},      {"--key", Kind::Once, true},        {"--channel", Kind::Once, true},
        {"--expires-in", Kind::Once, true}, {"--published", Kind::Once, false}, {"--wait", Kind::Once, false},
    };
    const Values values = ParseOptions(arguments, kRules);
    RefreshOptions options;
    options.store = PathFromUtf8(One(values, "--store"));
    options.key = PathFromUtf8(One(values, "--key"));
    options.channel = One(values, "--channel");
    // ParseOptions already required --expires-in, so ExpiresInDays returns a value here and the
    // dereference always has one.
    options.expiresInDays = *ExpiresInDays(values);
    options.published = PublishedTime(values);
    options.waitSeconds = WaitSeconds(values);
    RequirePlainName(options.channel, "--channel");
    return options;
}

// The braced initialiser evaluates its parts left to right, so a bad --published is reported
// before a bad --expires-in, and that before a bad --wait.
PromoteOptions ParsePromote(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true}, {"--key", Kind::Once, true},        {"--from", Kind::Once, true},
        {"--to", Kind::Once, true},    {"--published", Kind::Once, false}, {"--expires-in", Kind::Once, false},
        {"--wait", Kind::Once, false},
    };
    const Values values = ParseOptions(arguments, kRules);
    PromoteOptions options{PathFromUtf8(One(values, "--store")),
                           PathFromUtf8(One(values, "--key")),
                           One(values, "--from"),
                           One(values, "--to"),
                           PublishedTime(values),
                           ExpiresInDays(values),
                           WaitSeconds(values)};
    RequirePlainName(options.from, "--from");
    RequirePlainName(options.to, "--to");
    // The names are compared as given; a promote from a channel to itself is refused.
    if (options.from == options.to) throw UsageError("--from and --to name the same channel: " + options.to);
    return options;
}

// Rollback names its target by build or store path only; --to-channel is unknown here and
// ParseOptions rejects it.
RollbackOptions ParseRollback(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true},       {"--key", Kind::Once, true},         {"--channel", Kind::Once, true},
        {"--to-build", Kind::Once, false},   {"--to-release", Kind::Once, false}, {"--published", Kind::Once, false},
        {"--expires-in", Kind::Once, false}, {"--wait", Kind::Once, false},
    };
    const Values values = ParseOptions(arguments, kRules);
    // ReleaseRefOption runs inside the initialiser, so a missing or doubled target is reported
    // before the time, expiry and wait checks.
    RollbackOptions options{PathFromUtf8(One(values, "--store")),
                            PathFromUtf8(One(values, "--key")),
                            One(values, "--channel"),
                            ReleaseRefOption(values, "--to", false),
                            PublishedTime(values),
                            ExpiresInDays(values),
                            WaitSeconds(values)};
    RequirePlainName(options.channel, "--channel");
    return options;
}

// The channel filter is optional and checked only when given; otherwise One leaves it empty.
ReleasesOptions ParseReleases(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true}, {"--channel", Kind::Once, false}, {"--json", Kind::Flag, false}};
    const Values values = ParseOptions(arguments, kRules);
    ReleasesOptions options{PathFromUtf8(One(values, "--store")), One(values, "--channel"), values.contains("--json")};
    if (values.contains("--channel")) RequirePlainName(options.channel, "--channel");
    return options;
}

// Both ends may be named by build, path or channel, each end independently, and exactly one form
// per end.
DiffOptions ParseDiff(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true},         {"--from-build", Kind::Once, false},
        {"--from-release", Kind::Once, false}, {"--from-channel", Kind::Once, false},
        {"--to-build", Kind::Once, false},     {"--to-release", Kind::Once, false},
        {"--to-channel", Kind::Once, false},   {"--json", Kind::Flag, false},
    };
    const Values values = ParseOptions(arguments, kRules);
    // The from side is checked before the to side, so its error is the one reported when both are
    // wrong.
    return {PathFromUtf8(One(values, "--store")), ReleaseRefOption(values, "--from", true),
            ReleaseRefOption(values, "--to", true), values.contains("--json")};
}

// No form checks beyond the required options; the file path is taken as given.
NewsOptions ParseNews(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true}, {"--file", Kind::Once, true}, {"--wait", Kind::Once, false}};
    const Values values = ParseOptions(arguments, kRules);
    return {PathFromUtf8(One(values, "--store")), PathFromUtf8(One(values, "--file")), WaitSeconds(values)};
}

// The public key file is required here, unlike the private --key of the writing commands.
VerifyOptions ParseVerify(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {{"--store", Kind::Once, true},
                                            {"--channel", Kind::Once, true},
                                            {"--public", Kind::Once, true},
                                            {"--json", Kind::Flag, false}};
    const Values values = ParseOptions(arguments, kRules);
    VerifyOptions options{PathFromUtf8(One(values, "--store")), One(values, "--channel"),
                          PathFromUtf8(One(values, "--public")), values.contains("--json")};
    RequirePlainName(options.channel, "--channel");
    return options;
}

// Without --delete the flag value is false; the run's behaviour for that case is left to the gc
// command.
GcOptions ParseGc(std::span<const std::string> arguments) {
    static constexpr OptionRule kRules[] = {
        {"--store", Kind::Once, true}, {"--keep-release", Kind::Repeated, false}, {"--delete", Kind::Flag, false},
        {"--wait", Kind::Once, false}};
    const Values values = ParseOptions(arguments, kRules);
    GcOptions options{PathFromUtf8(One(values, "--store")), All(values, "--keep-release"), values.contains("--delete"),
                      WaitSeconds(values)};
    // Kept releases must be store paths, but they are not held to CheckReleasePathOption's folder
    // rule.
    for (const std::string& path : options.keepReleases) {
        if (!ReleasePathProblem(path).empty()) throw UsageError("--keep-release is not a store path: " + path);
    }
    return options;
}

}  // namespace

// The first word must be one of the command names exactly, in lower case. The remaining words go
// to that command's parser, so options before the command name are not accepted.
Command ParseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    const std::string& command = arguments.front();
    const std::span<const std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "keygen") return ParseKeygen(rest);
    if (command == "release") return ParseRelease(rest);
    if (command == "refresh") return ParseRefresh(rest);
    if (command == "promote") return ParsePromote(rest);
    if (command == "rollback") return ParseRollback(rest);
    if (command == "releases") return ParseReleases(rest);
    if (command == "diff") return ParseDiff(rest);
    if (command == "news") return ParseNews(rest);
    if (command == "verify") return ParseVerify(rest);
    if (command == "gc") return ParseGc(rest);
    throw UsageError("unknown command " + command);
}

}  // namespace vk::publish

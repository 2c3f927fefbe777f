/*
 * Drives the velkar-update tool as a child process against the test servers and checks its exit
 * codes and output for check, update, verify, repair and status. It also covers mirrors, refusal
 * of a replayed older manifest, resuming after a hard kill and a console stop. The fixture gives
 * every test its own temporary directory, and CommandLine puts both the install and cache
 * directories inside it. It also fixes the language to English, so the output text the assertions
 * search for stays the same. Within a test the commands run in order, because each one relies on
 * the install and cache state the previous one left behind.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "console.h"
#include "headless.h"
#include "infra/files.h"
#include "infra/paths.h"
#include "infra/text.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/test_release.h"
#include "support/test_servers.h"

namespace vk {
namespace {

// Relative path of the package that the verify and resume tests compare byte for byte; it is
// always joined to a root with a backslash.
const wchar_t kPak0[] = L"Velkar\\Content\\Paks\\pakchunk0-Windows.pak";

// Runs velkar-update as a separate process, as scripts and QA machines do.
class VelkarUpdate : public ::testing::Test {
protected:
    // Builds the whole command line: the executable from VELKAR_TOOLS_DIR, English output, install
    // and cache directories under the temporary dir, the given base URL, then the test's own
    // arguments last. Only the executable and the two directories are quoted, so the base URL goes
    // in unquoted and the arguments split on their spaces as separate options.
    std::wstring CommandLine(const std::string& arguments, const std::string& base) const {
        return L"\"" + std::wstring(VELKAR_TOOLS_DIR) + L"\\velkar-update.exe\" --lang en --install-dir \"" + install_ +
               L"\" --cache-dir \"" + (dir_ / L"cache") + L"\" --base-url " + Utf8ToWide(base) + L" " +
               Utf8ToWide(arguments);
    }

    // Runs the tool to completion and returns its exit code and captured output; by default the
    // base URL is the HTTPS test server's /release store.
    test::ProcessResult Run(const std::string& arguments,
                            const std::string& base = test::Servers().https + "/release") const {
        return test::RunProcess(CommandLine(arguments, base));
    }

    // Per-test temporary directory that holds both the install and the cache, so one test's
    // downloads and remembered release state never reach another.
    test::TempDir dir_;
    // Built from dir_, which works only because dir_ is declared above it: members are initialised
    // in declaration order.
    const std::wstring install_ = dir_ / L"Velkar";
};

// Substring test used for every output check, since the tool prints more lines than each assertion
// names.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(VelkarUpdate, InstallCheckVerifyRepairAndStatus) {
    // Before anything is installed, check reports all of v1 as to be downloaded and the state as
    // not-installed.
    auto check = Run("--channel v1 check");
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    EXPECT_TRUE(Contains(check.output, "build: v1")) << check.output;
    EXPECT_TRUE(Contains(check.output, "version: 1.0.0")) << check.output;
    EXPECT_TRUE(Contains(check.output, "download: 12 files")) << check.output;
    EXPECT_TRUE(Contains(check.output, "state: not-installed")) << check.output;

    // --select island adds the optional island group, so its package must exist after the update.
    auto update = Run("--channel v1 --select island update");
    EXPECT_EQ(update.exitCode, 0u) << update.output;
    EXPECT_TRUE(IsRegularFile(install_ + L"\\Velkar\\Content\\Paks\\Island\\island-Windows.pak"));
    // A second check after the install finds nothing left to download.
    check = Run("--channel v1 check");
    EXPECT_TRUE(Contains(check.output, "download: 0 files")) << check.output;
    EXPECT_TRUE(Contains(check.output, "state: ready")) << check.output;

    // With --quiet, an update that has nothing to do succeeds and prints nothing at all.
    auto noop = Run("--channel v1 --quiet update");
    EXPECT_EQ(noop.exitCode, 0u);
    EXPECT_EQ(noop.output, "");

    // A clean verify is silent and exits 0.
    auto verify = Run("--channel v1 verify");
    EXPECT_EQ(verify.exitCode, 0u);
    EXPECT_EQ(verify.output, "");

    // Flips one bit inside the package and writes it back; verify must then exit 4 and name the
    // file with forward slashes.
    std::string bytes = ReadWholeFile(install_ + L"\\" + kPak0);
    bytes[12345] ^= 1;
    WriteFileAtomic(install_ + L"\\" + kPak0, bytes);
    verify = Run("--channel v1 verify");
    EXPECT_EQ(verify.exitCode, 4u);
    EXPECT_TRUE(Contains(verify.output, "Game file missing or changed: Velkar/Content/Paks/pakchunk0-Windows.pak"))
        << verify.output;

    // repair restores the changed package, so the next verify passes again.
    EXPECT_EQ(Run("--channel v1 --quiet repair").exitCode, 0u);
    EXPECT_EQ(Run("--channel v1 verify").exitCode, 0u);

    // status reads only local state, so it succeeds against a host that cannot be resolved and
    // still reports the installed build and the selected group.
    auto status = Run("status", "https://unreachable.invalid");  // needs no network
    EXPECT_EQ(status.exitCode, 0u) << status.output;
    EXPECT_TRUE(Contains(status.output, "build: v1")) << status.output;
    EXPECT_TRUE(Contains(status.output, "files: 14")) << status.output;
    EXPECT_TRUE(Contains(status.output, "groups: island")) << status.output;

    // Against v2 the same install is out of date.
    check = Run("--channel v2 check");
    EXPECT_TRUE(Contains(check.output, "state: update-available")) << check.output;
    // The changed package of v2 shares nothing with its old copy: it is fetched whole.
    EXPECT_FALSE(Contains(check.output, "delta:")) << check.output;
}

// The /release-delta store publishes a v2 whose changed files can be rebuilt from the installed v1
// copies, so check prints a delta line after the whole-file download line.
TEST_F(VelkarUpdate, CheckTellsTheDeltaBesideTheWholeFiles) {
    const std::string store = test::Servers().https + "/release-delta";
    ASSERT_EQ(Run("--channel v1 --quiet update", store).exitCode, 0u);
    const auto check = Run("--channel v2 check", store);
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    std::smatch found;
    // Group 1 of the pattern captures the byte count of the delta download.
    ASSERT_TRUE(std::regex_search(check.output, found,
                                  // The changed package and the renamed movie (5241657 + 2097152 bytes).
                                  std::regex("download: 2 files, .* \\(7338809 bytes\\)\n"
                                             "delta: 2 of these files rebuilt from the installed copies: .* "
                                             "\\(([0-9]+) bytes\\) fetched \\(chunk indexes included\\) in place "
                                             "of .* \\(7338809 bytes\\) as whole files\n")))
        << check.output;
    // The delta, chunk indexes included, must be under a tenth of the changed package: in integer
    // division 5241657 / 10 is 524165 bytes.
    EXPECT_LT(std::stoull(found[1].str()), 5241657u / 10) << check.output;
}

// Each row runs one command and checks its exit code and a piece of its output: 2 for bad usage, 1
// for refused or failed updates, 0 where check only reports a state.
TEST_F(VelkarUpdate, FailuresAndUsageHaveTheirExitCodes) {
    struct Case {
        const char* arguments;
        unsigned long exitCode;
        const char* output;
    };
    // --limit-rate 0 is accepted where 2M is not, and the check it goes with prints the expiry
    // line of v1.
    const Case cases[] = {
        {"", 2, "usage: velkar-update"},
        {"--frobnicate check", 2, "unexpected argument --frobnicate"},
        {"--select island check", 2, "--select goes with update"},
        {"--lang fr check", 2, "--lang takes en or zh"},
        {"--limit-rate 2M update", 2, "--limit-rate takes KiB a second"},
        {"--limit-rate 0 --channel v1 check", 0, "expires: never\n"},
        {"--mirror ftp://b.example check", 2, "--mirror takes one http:// or https:// URL"},
        {"--channel sig-off check", 1, "Release signature check failed; update refused."},
        {"--channel too-new check", 0, "state: launcher-too-old"},
        {"--channel too-new update", 1, "Please download the new launcher."},
        {"--channel no-such-channel update", 1, "Could not get update info: HTTP 404"},
        {"--channel expired check", 1, "The update information has expired. Try again later."},
        {"--channel expires-later check", 0, "expires: 2999-12-31T23:59:59Z\n"},
        {"--channel v1 check", 0, "expires: never\n"},
    };
    // Every row is a new process but shares the fixture's install and cache directories, so the
    // rows run one after another against that shared state.
    for (const auto& c : cases) {
        const auto result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output;
        EXPECT_TRUE(Contains(result.output, c.output)) << c.arguments << "\n" << result.output;
    }
    // Messages in the other language, exactly as the launcher shows them.
    std::wstring chinese = CommandLine("--channel sig-off check", test::Servers().https + "/release");
    // Swaps the language option in the already built command line; 9 is the length of "--lang en".
    chinese.replace(chinese.find(L"--lang en"), 9, L"--lang zh");
    EXPECT_TRUE(Contains(test::RunProcess(chinese).output, "版本信息签名校验失败，已拒绝更新。"));
}

// The base URL points at /no-store, which answers 404, while --mirror names the working store; the
// output must then say where the release information and the downloads came from.
TEST_F(VelkarUpdate, AMirrorServesWhatTheBaseUrlCannotAndTheOutputNamesIt) {
    // The base URL answers 404 for everything; the mirror given on the command line has the store.
    const std::string mirror = test::Servers().https + "/release";
    const auto update = Run("--channel v1 --quiet --mirror " + mirror + " update", test::Servers().https + "/no-store");
    EXPECT_EQ(update.exitCode, 0u) << update.output;
    EXPECT_TRUE(Contains(update.output, "Release information from " + mirror)) << update.output;
    EXPECT_TRUE(Contains(update.output, "Downloaded from " + mirror)) << update.output;
    EXPECT_TRUE(IsRegularFile(install_ + L"\\" + kPak0));
    // Without mirrors the output stays as it was.
    EXPECT_EQ(Run("--channel v1 --quiet update", mirror).output, "");
}

// Puts the files of `from` over those of `to` for the scope, and the saved ones back afterwards.
class ReplacedFiles {
public:
    // Saves the current content of each named file in to, then overwrites it with the file of the
    // same name from from. saved_ is filled in the same order as names_, so the destructor can
    // walk both with one index.
    ReplacedFiles(const std::wstring& from, const std::wstring& to, const std::vector<std::wstring>& names)
        : to_(to), names_(names) {
        for (const std::wstring& name : names_) {
            saved_.push_back(ReadWholeFile(JoinPath(to_, name)));
            WriteFileAtomic(JoinPath(to_, name), ReadWholeFile(JoinPath(from, name)));
        }
    }
    // Writes the saved contents back in order when the scope ends, including when an assertion
    // inside that scope fails.
    ~ReplacedFiles() {
        for (std::size_t i = 0; i < names_.size(); ++i) WriteFileAtomic(JoinPath(to_, names_[i]), saved_[i]);
    }
    // Copying is deleted so that no two objects restore the same files.
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

private:
    std::wstring to_;
    std::vector<std::wstring> names_;
    // saved_[i] holds the original content of names_[i] under to_.
    std::vector<std::string> saved_;
};

TEST_F(VelkarUpdate, AnOlderManifestReplayedByTheServerIsRefused) {
    // The rollback channel now serves sequence 2, and this check leaves that sequence remembered
    // in the cache directory.
    auto check = Run("--channel rollback check");
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    EXPECT_TRUE(Contains(check.output, "build: v2\n")) << check.output;
    EXPECT_TRUE(Contains(check.output, "sequence: 2\n")) << check.output;
    EXPECT_TRUE(Contains(check.output, "published: 20")) << check.output;
    {
        // The server hands out the channel's first publication again, with its valid signature.
        const ReplacedFiles replayed(test::TestEnvDir() + L"\\rollback-first\\release",
                                     test::WwwDir() + L"\\release\\channels\\rollback",
                                     {L"windows.json", L"windows.json.sig"});
        // The cache still remembers sequence 2, so the replayed sequence 1 is refused with exit
        // code 1 even though its signature is valid.
        check = Run("--channel rollback check");
        EXPECT_EQ(check.exitCode, 1u) << check.output;
        EXPECT_TRUE(Contains(check.output, "The update server offered an older release than this computer has already "
                                           "seen. Update refused.")) << check.output;
        // A computer that never saw the later publication accepts the earlier one.
        test::RemoveTree(dir_ / L"cache");
        check = Run("--channel rollback check");
        EXPECT_EQ(check.exitCode, 0u) << check.output;
        EXPECT_TRUE(Contains(check.output, "sequence: 1\n")) << check.output;
    }
}

TEST_F(VelkarUpdate, WithoutAnUpdateSourceItStops) {
    // The test build embeds no base URL, so without --base-url there is no update source.
    const auto result = test::RunProcess(L"\"" + std::wstring(VELKAR_TOOLS_DIR) +
                                         L"\\velkar-update.exe\" --lang en --install-dir \"" + install_ + L"\" check");
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_TRUE(Contains(result.output, "The launcher has no update settings. Please download it again."))
        << result.output;
}

// Downloads v1 from the fault server's trickle store, which serves slowly enough for the process
// to be killed partway. A second run must then finish the install from what the first run left
// behind.
TEST_F(VelkarUpdate, KilledHalfWayThenResumed) {
    const std::string slow = test::Servers().fault + "/store/trickle/release";
    const std::wstring log = dir_ / L"update.log";
    {
        // The process's output goes to the log file, which is read once the block has ended.
        test::BackgroundProcess run(CommandLine("--channel v1 update", slow), log);
        const std::wstring downloads = install_ + L"\\.vklauncher\\downloads";
        // Wait for the first finished segment of the big pak (its first 8 MiB), then end the process hard.
        bool segment = false;
        // Polls every 50 ms for up to 600 rounds, about 30 seconds, stopping early once a .seg
        // file in the download folder has bytes or the process has exited.
        for (int i = 0; i < 600 && !segment && run.Running(); ++i) {
            Sleep(50);
            WIN32_FIND_DATAW entry;
            HANDLE find = FindFirstFileW((downloads + L"\\*.seg").c_str(), &entry);
            if (find != INVALID_HANDLE_VALUE) {
                // Only a non-empty segment file counts.
                do segment = segment || FileSizeOf(downloads + L"\\" + entry.cFileName) > 0;
                while (FindNextFileW(find, &entry));
                FindClose(find);
            }
        }
        ASSERT_TRUE(segment);
        Sleep(1200);  // long enough for a progress line or two
        // A hard kill gives the process no chance to tidy up, so the partial download stays on
        // disk.
        run.Kill();
    }
    // Progress on stderr, which is a file here: a line per second.
    const std::string progress = ReadWholeFile(log);
    EXPECT_TRUE(Contains(progress, "Downloading ")) << progress;
    EXPECT_TRUE(Contains(progress, "% ")) << progress;
    EXPECT_TRUE(Contains(progress, " MB / ")) << progress;
    // Velkar.exe must still be missing, which shows the update was cut off before it finished.
    EXPECT_FALSE(IsRegularFile(install_ + L"\\Velkar.exe"));

    // The resumed run must produce the same package bytes as the v1 game tree and then pass
    // verify.
    const auto resumed = Run("--channel v1 --quiet update");
    EXPECT_EQ(resumed.exitCode, 0u) << resumed.output;
    EXPECT_EQ(ReadWholeFile(install_ + L"\\" + kPak0), ReadWholeFile(test::GameTree(L"v1") + L"\\" + kPak0));
    EXPECT_EQ(Run("--channel v1 verify").exitCode, 0u);
}

TEST_F(VelkarUpdate, ConsoleStopEndsWithExitCodeThree) {
    // Wine delivers no console control events between processes, so the handler is called here and
    // the updater runs inside this process, as the program's entry point runs it.
    headless::stopRequested = false;
    // The handler must report the event as handled and set the flag.
    EXPECT_TRUE(headless::OnConsoleEvent(CTRL_C_EVENT));
    EXPECT_TRUE(headless::stopRequested.load());
    const std::vector<std::wstring> arguments = {L"--lang", L"en", L"--install-dir", install_, L"--base-url",
                                                 Utf8ToWide(test::Servers().https + "/release"), L"--channel", L"v1",
                                                 L"--quiet", L"update"};
    // With the flag already set, RunHeadless stops the update and returns 3 before Velkar.exe is
    // written.
    EXPECT_EQ(headless::RunHeadless(arguments), 3);
    EXPECT_FALSE(IsRegularFile(install_ + L"\\Velkar.exe"));
    // Clearing the flag lets the same arguments run to the end and install the executable.
    headless::stopRequested = false;
    EXPECT_EQ(headless::RunHeadless(arguments), 0);
    EXPECT_TRUE(IsRegularFile(install_ + L"\\Velkar.exe"));
}

}  // namespace
}  // namespace vk

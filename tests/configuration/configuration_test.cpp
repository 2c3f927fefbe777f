/*
 * Tests that ConfigurationFrom merges the embedded ini, launcher.cfg, the player's settings file
 * and the two directories into one Configuration, and that SettingsText and SaveSettings write
 * back only the player's choices. ConfigurationFrom also sets the global useEnglish flag, so the
 * language tests read that flag rather than the result. The later fixtures use the real per-user
 * settings file: UserSettings saves it before each test and restores it afterwards. ProbeRun runs
 * a separate probe executable from a temporary folder and parses its key=value output.
 */
#include "configuration/configuration.h"

#include <gtest/gtest.h>

#include <map>

#include "infra/files.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vk {
namespace {

// The update keys sit under the [Velkar.Update] section. The base URL's trailing slash and the
// channel's quotes do not survive parsing, as the first test expects.
const char* const kEmbedded =
    "[/Script/Engine]\r\nName=Velkar\r\n[Velkar.Update]\r\nUpdateBaseUrl=\"https://official.example/\"\r\n"
    "UpdateChannel=\"internal\"\r\n";

// Both files default to empty, so each test states only the text it varies. The fixed directories
// make the derived paths exact: installDir is the executable directory plus "\Velkar", and the
// cache and settings paths sit under the user data directory.
ConfigurationSources Sources(std::string launcherCfg = "", std::string settings = "") {
    ConfigurationSources sources;
    sources.embeddedIni = kEmbedded;
    sources.publicKeyPem = "-----BEGIN PUBLIC KEY-----\r\n";
    sources.launcherCfg = std::move(launcherCfg);
    sources.settings = std::move(settings);
    sources.executableDirectory = L"C:\\Games";
    sources.userDataDirectory = L"C:\\Users\\p\\AppData\\Local\\VelkarLauncher";
    // With no Language key in the settings, this interface language gives English, as the language
    // test's case with empty settings shows.
    sources.userUiLanguage = 0x0409;
    return sources;
}

// Nothing overrides the embedded defaults here: gameUserDir stays empty and the install folder
// counts as not chosen.
TEST(ConfigurationFrom, EmbeddedDefaultsAlone) {
    const Configuration c = ConfigurationFrom(Sources());
    EXPECT_EQ(c.updater.baseUrl, "https://official.example");
    EXPECT_EQ(c.updater.channel, "internal");
    EXPECT_EQ(c.updater.publicKeyPem, "-----BEGIN PUBLIC KEY-----\r\n");
    EXPECT_EQ(c.updater.installDir, L"C:\\Games\\Velkar");
    EXPECT_TRUE(c.updater.gameUserDir.empty());
    EXPECT_FALSE(c.settings.installDirChosen);
    EXPECT_EQ(c.updater.cacheDir, L"C:\\Users\\p\\AppData\\Local\\VelkarLauncher\\cache");
    EXPECT_EQ(c.settings.settingsFile, L"C:\\Users\\p\\AppData\\Local\\VelkarLauncher\\settings.cfg");
    EXPECT_FALSE(c.settings.customSource);
    EXPECT_TRUE(c.settings.selfUpdateEnabled);
    EXPECT_TRUE(HasUpdateSource(c.updater));
}

struct OverrideCase {
    const char* name;
    std::string launcherCfg;
    std::string baseUrl;
    std::string channel;
    bool custom;
};

// A key only overrides when it has a value, and any override marks the source as custom, which
// moves the cache to a "-custom" folder. A URL made only of slashes trims to empty yet still
// counts as custom, and then HasUpdateSource is false. Keys after a section header are not read.
TEST(ConfigurationFrom, LauncherCfgOverridesOnlyWithValues) {
    const OverrideCase cases[] = {
        {"base url with slashes", "BaseUrl=https://mirror.example///\n", "https://mirror.example", "internal", true},
        {"channel only", "Channel=beta\n", "https://official.example", "beta", true},
        {"empty base url changes nothing", "BaseUrl=\n", "https://official.example", "internal", false},
        {"only slashes empties the url", "BaseUrl=///\n", "", "internal", true},
        {"header hides keys", "[x]\nBaseUrl=https://m\n", "https://official.example", "internal", false},
    };
    for (const auto& c : cases) {
        const Configuration config = ConfigurationFrom(Sources(c.launcherCfg));
        EXPECT_EQ(config.updater.baseUrl, c.baseUrl) << c.name;
        EXPECT_EQ(config.updater.channel, c.channel) << c.name;
        EXPECT_EQ(config.settings.customSource, c.custom) << c.name;
        const std::wstring cache = L"C:\\Users\\p\\AppData\\Local\\VelkarLauncher\\cache";
        EXPECT_EQ(config.updater.cacheDir, c.custom ? cache + L"-custom" : cache) << c.name;
    }
    EXPECT_FALSE(HasUpdateSource(ConfigurationFrom(Sources("BaseUrl=///\n")).updater));
}

// Only a value that trims to exactly "0" disables self-update. "00", "false" and a missing key all
// leave it on.
TEST(ConfigurationFrom, SelfUpdateIsDisabledOnlyByZero) {
    const std::pair<std::string, bool> cases[] = {
        {"SelfUpdate=0\n", false},
        {"SelfUpdate= 0\n", false},
        {"SelfUpdate=00\n", true},
        {"SelfUpdate=false\n", true},
        {"", true},
    };
    for (const auto& [cfg, enabled] : cases) {
        EXPECT_EQ(ConfigurationFrom(Sources(cfg)).settings.selfUpdateEnabled, enabled) << cfg;
    }
}

// The value is trimmed of spaces and quotes and compared case-sensitively with "en". Any other
// value, including "EN" or an empty one, selects Chinese, and the interface language applies only
// when the key is absent. A leading UTF-8 BOM and CRLF endings are accepted, and a section header
// hides the key.
TEST(ConfigurationFrom, LanguageFromSettingsOrTheUserInterface) {
    struct Case {
        std::string settings;
        unsigned short uiLanguage;
        bool english;
    };
    const Case cases[] = {
        {"Language=en\n", 0x0804, true},
        {"Language=  en  \n", 0x0804, true},
        {"Language=\"en\"\n", 0x0804, true},
        {"Language=EN\n", 0x0409, false},
        {"Language=english\n", 0x0409, false},
        {"Language=zh\n", 0x0409, false},
        {"Language=\n", 0x0804, false},
        {"", 0x0409, true},
        {"", 0x0404, false},  // Chinese (Taiwan) has the Chinese primary language
        {"\xEF\xBB\xBFLanguage=en\r\n", 0x0804, true},
        {"[section]\nLanguage=en\n", 0x0804, false},
    };
    for (const auto& c : cases) {
        auto sources = Sources("", c.settings);
        sources.userUiLanguage = c.uiLanguage;
        // The result is discarded: the language takes effect through useEnglish.
        ConfigurationFrom(sources);
        EXPECT_EQ(useEnglish.load(), c.english) << c.settings << " ui " << c.uiLanguage;
    }
}

// The engine takes folders without a trailing backslash; the text itself is taken as written.
TEST(ConfigurationFrom, InstallDirFromSettingsIsTakenAsWritten) {
    // The trailing backslash is dropped and the UTF-8 text becomes wide text. A bare drive root
    // such as "D:\" keeps its backslash.
    const Configuration c = ConfigurationFrom(Sources("", "InstallDir=D:\\Spiele\\Velkär\\\r\nLanguage=zh\r\n"));
    EXPECT_EQ(c.updater.installDir, L"D:\\Spiele\\Velk\u00e4r");
    EXPECT_TRUE(c.settings.installDirChosen);
    EXPECT_EQ(ConfigurationFrom(Sources("", "InstallDir=D:\\\n")).updater.installDir, L"D:\\");
}

// Only plain decimal digits are accepted, after trimming spaces, quotes and CR. Negative values,
// units, exponents and values too large for 64 bits all leave the limit at 0. The key is read only
// from the settings file.
TEST(ConfigurationFrom, DownloadLimitInKiBASecondAndMalformedValuesIgnored) {
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"DownloadLimit=2048\n", 2048},
        {"DownloadLimit= \"512\" \r\n", 512},
        {"DownloadLimit=0\n", 0},
        {"", 0},
        {"DownloadLimit=-5\n", 0},
        {"DownloadLimit=2 MiB\n", 0},
        {"DownloadLimit=1e3\n", 0},
        {"DownloadLimit=99999999999999999999\n", 0},
        {"[section]\nDownloadLimit=100\n", 0},
    };
    for (const auto& [settings, limit] : cases) {
        EXPECT_EQ(ConfigurationFrom(Sources("", settings)).updater.downloadLimitKiB, limit) << settings;
    }
    // launcher.cfg is about where updates come from, not the player's line.
    EXPECT_EQ(ConfigurationFrom(Sources("DownloadLimit=100\n")).updater.downloadLimitKiB, 0u);
}

// Mirrors are split on semicolons, trimmed, and stripped of trailing slashes. Those from
// launcher.cfg come first, then those from settings, and settingsMirrors keeps only the settings
// file's list. The scheme check accepts http and https in any letter case. Mirrors never make the
// source custom.
TEST(ConfigurationFrom, MirrorsFromBothFilesAfterTheBaseUrlAndMalformedEntriesIgnored) {
    using Urls = std::vector<std::string>;
    const struct {
        const char* launcherCfg;
        const char* settings;
        Urls mirrors;
        Urls fromSettings;
    } cases[] = {
        {"", "", {}, {}},
        {"Mirrors=https://b.example/velkar/;https://c.example\n",
         "",
         {"https://b.example/velkar", "https://c.example"},
         {}},
        {"",
         "Mirrors= \"https://b.example ; http://127.0.0.1:8080// \" \r\n",
         {"https://b.example", "http://127.0.0.1:8080"},
         {"https://b.example", "http://127.0.0.1:8080"}},
        {"Mirrors=https://b.example\n",
         "Mirrors=https://c.example\n",
         {"https://b.example", "https://c.example"},
         {"https://c.example"}},
        // Not a URL, another scheme, a scheme alone, empty entries: each ignored, the rest kept.
        {"Mirrors=b.example;ftp://c.example;https://;;HTTPS://D.example\n", "", {"HTTPS://D.example"}, {}},
        {"Mirrors=\n", "[section]\nMirrors=https://b.example\n", {}, {}},
    };
    for (const auto& c : cases) {
        const Configuration config = ConfigurationFrom(Sources(c.launcherCfg, c.settings));
        EXPECT_EQ(config.updater.mirrors, c.mirrors) << c.launcherCfg << c.settings;
        EXPECT_EQ(config.settings.settingsMirrors, c.fromSettings) << c.settings;
        EXPECT_EQ(config.updater.baseUrl, "https://official.example");
        EXPECT_EQ(config.settings.customSource, false) << "mirrors add servers, they do not redirect updates";
    }
    // The mirrors come after the base URL, each once.
    const Configuration twice = ConfigurationFrom(
        Sources("Mirrors=https://official.example;https://b.example\n", "Mirrors=https://b.example\n"));
    EXPECT_EQ(twice.updater.BaseUrls(), (std::vector<std::string>{"https://official.example", "https://b.example"}));
}

// InstallDir is written only once the folder was chosen, and Language always follows the current
// useEnglish. DownloadLimit is written only when it is not zero, and Mirrors only from
// settingsMirrors. The keys keep this fixed order.
TEST(Settings, TextHoldsAChosenFolderAndTheLanguage) {
    Configuration c;
    c.updater.installDir = L"D:\\Games\\Velkar";
    useEnglish = true;
    EXPECT_EQ(SettingsText(c.updater, c.settings), "Language=en\n");
    c.settings.installDirChosen = true;
    useEnglish = false;
    EXPECT_EQ(SettingsText(c.updater, c.settings), "InstallDir=D:\\Games\\Velkar\nLanguage=zh\n");
    // A limit the player set survives the launcher's own rewrites of the file.
    c.updater.downloadLimitKiB = 2048;
    EXPECT_EQ(SettingsText(c.updater, c.settings), "InstallDir=D:\\Games\\Velkar\nLanguage=zh\nDownloadLimit=2048\n");
    // So do the mirrors the player named there; those of launcher.cfg stay in launcher.cfg.
    c.updater.mirrors = {"https://dist.example", "https://b.example", "https://c.example"};
    c.settings.settingsMirrors = {"https://b.example", "https://c.example"};
    EXPECT_EQ(
        SettingsText(c.updater, c.settings),
        "InstallDir=D:\\Games\\Velkar\nLanguage=zh\nDownloadLimit=2048\nMirrors=https://b.example;https://c.example\n");
}

// Saving creates the missing "user" folder. When a path component is an existing file,
// SaveSettings throws std::runtime_error instead of writing.
TEST(Settings, SavingMakesTheFolderAndWritesTheLanguageAsItIsNow) {
    test::TempDir dir;
    Configuration c;
    c.settings.installDirChosen = true;
    c.settings.settingsFile = dir / L"user\\settings.cfg";
    c.updater.installDir = L"E:\\Velkar";
    useEnglish = true;
    SaveSettings(c.updater, c.settings);
    EXPECT_EQ(ReadWholeFile(c.settings.settingsFile), "InstallDir=E:\\Velkar\nLanguage=en\n");
    useEnglish = false;
    SaveSettings(c.updater, c.settings);
    EXPECT_EQ(ReadWholeFile(c.settings.settingsFile), "InstallDir=E:\\Velkar\nLanguage=zh\n");
    // A folder that cannot be made is the caller's failure to ignore.
    test::WriteTestFile(dir / L"blocked", "a file");
    c.settings.settingsFile = dir / L"blocked\\settings.cfg";
    EXPECT_THROW(SaveSettings(c.updater, c.settings), std::runtime_error);
}

// The per-user folder is real: save and restore the Wine user's settings around each test.
class UserSettings : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ReadWholeFile(SettingsFilePath());
        // Existence is recorded apart from the text, so TearDown can delete a file the test
        // created rather than restore it as empty.
        hadFile_ = IsRegularFile(SettingsFilePath());
    }
    void TearDown() override {
        if (hadFile_) {
            WriteFileAtomic(SettingsFilePath(), saved_);
        } else {
            DeleteFileW(SettingsFilePath().c_str());
        }
    }
    std::string saved_;
    bool hadFile_ = false;
};

// The loaded configuration points at the same per-user path that SettingsFilePath returns, so
// saving overwrites this user's real file.
TEST_F(UserSettings, TheLoadedConfigurationSavesToThisUsersSettingsFile) {
    Configuration c = LoadConfiguration();
    EXPECT_EQ(c.settings.settingsFile, SettingsFilePath());
    c.settings.installDirChosen = true;
    c.updater.installDir = L"E:\\Velkar";
    useEnglish = true;
    SaveSettings(c.updater, c.settings);
    EXPECT_EQ(ReadWholeFile(SettingsFilePath()), "InstallDir=E:\\Velkar\nLanguage=en\n");
    useEnglish = false;
    SaveSettings(c.updater, c.settings);
    EXPECT_EQ(ReadWholeFile(SettingsFilePath()), "InstallDir=E:\\Velkar\nLanguage=zh\n");
}

// Runs a probe built with the launcher's configuration code from a folder of its own.
class ProbeRun : public UserSettings {
protected:
    // Copies the chosen probe variant into the temporary folder as probe.exe, so it finds the
    // launcher.cfg written beside it. The file is written only when text is given. The output is
    // split into lines with any CR removed. Lines without '=' are skipped, the key ends at the
    // first '=', and a repeated key keeps its last value.
    std::map<std::string, std::string> Run(const std::wstring& variant, const std::string& launcherCfg) {
        const std::wstring exe = folder_ / L"probe.exe";
        const std::wstring source = std::wstring(VELKAR_PROBE_DIR) + L"\\config_probe_" + variant + L".exe";
        EXPECT_TRUE(CopyFileW(source.c_str(), exe.c_str(), FALSE));
        if (!launcherCfg.empty()) test::WriteTestFile(folder_ / L"launcher.cfg", launcherCfg);
        const auto result = test::RunProcess(L"\"" + exe + L"\"");
        EXPECT_EQ(result.exitCode, 0u) << result.output;
        std::map<std::string, std::string> values;
        size_t position = 0;
        while (position < result.output.size()) {
            size_t end = result.output.find('\n', position);
            if (end == std::string::npos) end = result.output.size();
            std::string line = result.output.substr(position, end - position);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t equals = line.find('=');
            if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
            // When no newline is left, end was set to the output's size, so this step ends the
            // loop.
            position = end + 1;
        }
        return values;
    }
    test::TempDir folder_;
};

TEST_F(ProbeRun, EmbeddedResourcesAndFilesBesideTheExecutable) {
    // The settings file is written before the run, because the probe reads the real per-user file.
    WriteFileAtomic(SettingsFilePath(), "Language=en\n");
    auto values = Run(L"standard", "");
    EXPECT_EQ(values["updateBaseUrl"], "https://updates.example.test/velkar");
    EXPECT_EQ(values["updateChannel"], "internal");
    EXPECT_EQ(values["publicKeyBytes"], "636");
    // With no InstallDir chosen, the install folder is "Velkar" beside the probe's own executable.
    EXPECT_EQ(values["installDir"], WideToUtf8(folder_.path()) + "\\Velkar");
    EXPECT_EQ(values["cacheDir"], values["userDataDirectory"] + "\\cache");
    EXPECT_EQ(values["useEnglish"], "1");
    EXPECT_EQ(values["hasUpdateSource"], "1");
    EXPECT_NE(values["userDataDirectory"].find("AppData\\Local\\VelkarLauncher"), std::string::npos);
}

// Without launcher.cfg, this variant has no base URL and so no update source. Once launcher.cfg is
// given, it supplies the URL, the channel and the self-update switch, and the custom source moves
// the cache to "cache-custom". The install folder and language still come from the settings file
// written first.
TEST_F(ProbeRun, LauncherCfgSuppliesTheSourceWhenTheEmbeddedIniLacksIt) {
    WriteFileAtomic(SettingsFilePath(), "InstallDir=C:\\Elsewhere\nLanguage=zh\n");
    auto missing = Run(L"no_update_section", "");
    EXPECT_EQ(missing["updateBaseUrl"], "");
    EXPECT_EQ(missing["hasUpdateSource"], "0");

    auto values = Run(L"no_update_section", "BaseUrl=https://mirror.example.test/\r\nChannel=beta\r\nSelfUpdate=0\r\n");
    EXPECT_EQ(values["updateBaseUrl"], "https://mirror.example.test");
    EXPECT_EQ(values["updateChannel"], "beta");
    EXPECT_EQ(values["customSource"], "1");
    EXPECT_EQ(values["selfUpdateEnabled"], "0");
    EXPECT_EQ(values["hasUpdateSource"], "1");
    EXPECT_EQ(values["cacheDir"], values["userDataDirectory"] + "\\cache-custom");
    EXPECT_EQ(values["installDir"], "C:\\Elsewhere");
    EXPECT_EQ(values["installDirChosen"], "1");
    EXPECT_EQ(values["useEnglish"], "0");
}

}  // namespace
}  // namespace vk

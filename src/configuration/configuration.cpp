/*
 * Builds the launcher's one Configuration from its inputs. LoadConfiguration gathers the raw texts
 * and folders into ConfigurationSources, and ConfigurationFrom applies the override order:
 * embedded defaults, then launcher.cfg, then settings.cfg. ConfigurationFrom also sets the
 * process-wide useEnglish flag. SettingsText writes back only what the player controls, in the
 * form the parsers here read again.
 */
#include "configuration/configuration.h"

#include <algorithm>

#include "configuration/ini.h"
#include "configuration/program.h"
#include "engine/release_path_portable.h"
#include "infra/files.h"
#include "infra/language_portable.h"
#include "infra/paths.h"
#include "infra/text.h"

namespace vk {

std::uint64_t DownloadLimitFrom(const std::string& value) {
    constexpr std::size_t kMostDigits = 9;  // up to about a terabyte a second
    // Nine digits keep any accepted value within std::stoull's range, so it never throws here. A
    // sign, a blank or a tenth digit gives 0. Example: "2048" gives 2048, and "2,048" gives 0.
    const bool digits = !value.empty() && value.size() <= kMostDigits &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? std::stoull(value) : 0;
}

std::vector<std::string> MirrorsFrom(const std::string& value) {
    std::vector<std::string> mirrors;
    std::size_t start = 0;
    // Including start == size makes an empty value or a trailing ";" yield a final empty entry,
    // which the URL test drops. Because end never passes size, the loop then ends.
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        std::string entry = value.substr(start, end - start);
        entry.erase(0, std::min(entry.find_first_not_of(' '), entry.size()));
        entry.erase(entry.find_last_not_of(' ') + 1);
        entry = WithoutTrailingSlashes(entry);
        const std::string scheme = ToLowerAscii(entry.substr(0, entry.find("://") + 3));
        const bool url = (scheme == "https://" || scheme == "http://") && entry.size() > scheme.size();
        if (url) mirrors.push_back(entry);
        start = end + 1;
    }
    return mirrors;
}

std::string WithoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::wstring UserDataDirectory() {
    const std::wstring base = LocalAppDataFolder();
    return JoinPath(base.empty() ? L"." : base, L"VelkarLauncher");
}

std::wstring SettingsFileIn(const std::wstring& userDataDirectory) {
    return JoinPath(userDataDirectory, L"settings.cfg");
}

std::wstring SettingsFilePath() { return SettingsFileIn(UserDataDirectory()); }

Configuration ConfigurationFrom(const ConfigurationSources& sources) {
    Configuration config;
    Updater& updater = config.updater;
    updater.baseUrl = ReadIniValue(sources.embeddedIni, "Velkar.Update", "UpdateBaseUrl");
    updater.channel = ReadIniValue(sources.embeddedIni, "Velkar.Update", "UpdateChannel");
    updater.publicKeyPem = sources.publicKeyPem;
    updater.cacheDir = JoinPath(sources.userDataDirectory, L"cache");
    config.settings.settingsFile = SettingsFileIn(sources.userDataDirectory);

    const std::string baseUrl = ReadIniValue(sources.launcherCfg, "", "BaseUrl");
    const std::string channel = ReadIniValue(sources.launcherCfg, "", "Channel");
    if (!baseUrl.empty()) updater.baseUrl = baseUrl;
    if (!channel.empty()) updater.channel = channel;
    // This runs after the override so that a base URL from either source reaches the engine in the
    // same form.
    updater.baseUrl = WithoutTrailingSlashes(updater.baseUrl);
    updater.mirrors = MirrorsFrom(ReadIniValue(sources.launcherCfg, "", "Mirrors"));
    // The settings.cfg mirrors are kept apart so SettingsText writes back only these and never
    // launcher.cfg's. The engine gets both lists, launcher.cfg's first.
    config.settings.settingsMirrors = MirrorsFrom(ReadIniValue(sources.settings, "", "Mirrors"));
    updater.mirrors.insert(updater.mirrors.end(), config.settings.settingsMirrors.begin(),
                           config.settings.settingsMirrors.end());

    // A custom source keeps its own cache so it never reads or overwrites the official one.
    config.settings.customSource = !baseUrl.empty() || !channel.empty();
    if (config.settings.customSource) updater.cacheDir += L"-custom";
    config.settings.selfUpdateEnabled = ReadIniValue(sources.launcherCfg, "", "SelfUpdate") != "0";

    const std::string installDir = ReadIniValue(sources.settings, "", "InstallDir");
    config.settings.installDirChosen = !installDir.empty();
    // Without a chosen folder, the game goes in "Velkar" beside the executable, and SettingsText
    // leaves that path out of settings.cfg.
    updater.installDir = config.settings.installDirChosen ? TrimmedFolder(Utf8ToWide(installDir))
                                                          : JoinPath(sources.executableDirectory, L"Velkar");

    updater.downloadLimitKiB = DownloadLimitFrom(ReadIniValue(sources.settings, "", "DownloadLimit"));

    const std::string language = ReadIniValue(sources.settings, "", "Language");
    // With no saved language, the primary language in the low ten bits of the UI language id
    // decides, and anything but Chinese means English. A saved value means English only when it is
    // exactly "en".
    const bool english = language.empty() ? (sources.userUiLanguage & 0x3FF) != LANG_CHINESE : language == "en";
    useEnglish.exchange(english);
    return config;
}

Configuration LoadConfiguration() {
    ConfigurationSources sources;
    sources.embeddedIni = LoadRcData(kDefaultIniResource);
    sources.publicKeyPem = LoadRcData(kPublicKeyResource);
    sources.executableDirectory = ExecutableDirectory();
    sources.launcherCfg = ReadWholeFile(JoinPath(sources.executableDirectory, L"launcher.cfg"), kSmallFileLimit);
    sources.userDataDirectory = UserDataDirectory();
    sources.settings = ReadWholeFile(SettingsFileIn(sources.userDataDirectory), kSmallFileLimit);
    sources.userUiLanguage = GetUserDefaultUILanguage();
    return ConfigurationFrom(sources);
}

bool HasUpdateSource(const Updater& updater) {
    return !updater.baseUrl.empty() && !updater.channel.empty() && !updater.publicKeyPem.empty();
}

std::string NoUpdateSourceMessage() {
    return Localized("The launcher has no update settings. Please download it again.",
                     "启动器缺少更新配置，请重新下载启动器。");
}

std::string SettingsText(const Updater& updater, const LauncherSettings& settings) {
    std::string content;
    if (settings.installDirChosen) content = "InstallDir=" + WideToUtf8(updater.installDir) + "\n";
    // The language is always written, so one first derived from the UI language is fixed from the
    // next run on.
    content += std::string("Language=") + (useEnglish.load() ? "en" : "zh") + "\n";
    if (updater.downloadLimitKiB != 0) content += "DownloadLimit=" + std::to_string(updater.downloadLimitKiB) + "\n";
    if (!settings.settingsMirrors.empty()) {
        // Entries are joined with ";" in stored order, as MirrorsFrom reads them back: entries A
        // and B give "Mirrors=A;B".
        content += "Mirrors=" + settings.settingsMirrors.front();
        for (std::size_t i = 1; i < settings.settingsMirrors.size(); ++i) content += ";" + settings.settingsMirrors[i];
        content += "\n";
    }
    return content;
}

void SaveSettings(const Updater& updater, const LauncherSettings& settings) {
    CreateDirectories(ParentFolder(settings.settingsFile));
    WriteFileAtomic(settings.settingsFile, SettingsText(updater, settings));
}

}  // namespace vk

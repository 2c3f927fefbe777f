/*
 * Points an Updater at the test environment. The public key comes from the environment's signing
 * directory, and the default base URL is the HTTPS test server plus "/game". The user directory
 * sits beside the install directory.
 */
#include "support/test_release.h"

#include "support/test_env.h"
#include "support/test_servers.h"

namespace vk::test {

std::string TestPublicKey() { return ReadTestEnvFile(L"signing\\a.pub.pem"); }

Updater TestUpdaterAt(const std::string& baseUrl, const std::string& channel, const std::wstring& installDir,
                      const std::wstring& cacheDir) {
    return Updater{.baseUrl = baseUrl,
                   .channel = channel,
                   .publicKeyPem = TestPublicKey(),
                   .installDir = installDir,
                   .gameUserDir = installDir + L"-user",
                   .cacheDir = cacheDir};
}

Updater TestUpdater(const std::string& channel, const std::wstring& installDir, const std::wstring& cacheDir) {
    return TestUpdaterAt(Servers().https + "/game", channel, installDir, cacheDir);
}

std::wstring GameTree(const std::wstring& build) { return TestEnvDir() + L"\\games\\" + build; }

std::vector<std::string> AccessLogWith(const std::string& text) { return AccessLogOf(L"access.log", text); }

}  // namespace vk::test

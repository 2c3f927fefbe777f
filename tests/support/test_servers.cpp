/*
 * Reads the test servers' URLs once from servers.txt and talks to those servers only through files
 * in the test environment directory. It asks a mirror to stop by creating a file and searches the
 * access logs for lines. It also makes query strings unique per call and builds the byte pattern
 * used as fault data.
 */
#include "support/test_servers.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/test_env.h"

namespace vk::test {

namespace {

std::map<std::string, std::string> ReadKeyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        // Splits at the first '=', so a value may itself hold '='. Lines without one are skipped,
        // and a repeated key keeps its last value.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

ServerUrls LoadServerUrls() {
    auto values = ReadKeyValues(ReadTestEnvFile(L"servers.txt"));
    // operator[] inserts an empty value for a missing key, so an absent key is caught by the
    // emptiness check below.
    ServerUrls urls{values["https"], values["http"], values["fault"], values["mirror"], values["mirror-stop"]};
    if (urls.https.empty() || urls.http.empty() || urls.fault.empty() || urls.mirror.empty() ||
        urls.mirrorStop.empty()) {
        throw std::runtime_error("servers.txt in the test environment is incomplete");
    }
    return urls;
}

}  // namespace

const ServerUrls& Servers() {
    // A function-local static is built once, with thread-safe initialisation; if loading throws,
    // it stays unbuilt and the next call tries again.
    static const ServerUrls urls = LoadServerUrls();
    return urls;
}

std::wstring WwwDir() { return TestEnvDir() + L"\\www"; }

void StopMirror() {
    const std::wstring request = TestEnvDir() + L"\\stop-mirror-stop";
    // CREATE_ALWAYS creates or truncates the file; its existence is the request, so the handle is
    // closed at once.
    const HANDLE file = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot ask for the mirror to stop");
    CloseHandle(file);
}

std::vector<std::string> AccessLogOf(const wchar_t* log, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(ReadTestEnvFile(log));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

std::vector<std::string> AccessLogLines(const std::string& query) {
    std::vector<std::string> found;
    // Up to 40 reads with 50 ms between them, about 1.95 s of waiting in all, stopping at the
    // first read that finds any matching line.
    for (int attempt = 0; attempt < 40 && found.empty(); ++attempt) {
        if (attempt > 0) Sleep(50);
        std::istringstream lines(ReadTestEnvFile(L"access.log"));
        std::string line;
        while (std::getline(lines, line)) {
            // Matching query + "|" keeps "?t=1-2-3" from matching a line for "?t=1-2-31|".
            if (line.find(query + "|") != std::string::npos) found.push_back(line);
        }
    }
    return found;
}

std::string UniqueQuery() {
    static std::atomic<unsigned> counter{0};
    // The process id, the tick count and a per-process counter keep queries apart across processes
    // and within the same tick.
    return "?t=" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
           std::to_string(counter++);
}

std::string FaultBlob(std::uint64_t size) {
    std::string blob(size, '\0');
    // 251 is prime, so the repeating pattern never lines up with a power-of-two block size.
    for (std::uint64_t i = 0; i < size; ++i) blob[i] = static_cast<char>(i % 251);
    return blob;
}

}  // namespace vk::test

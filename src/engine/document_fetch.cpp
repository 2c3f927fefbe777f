/*
 * Fetches small server documents whole into memory and fails on any status other than 200, with a
 * localized message that ends in the status number.
 */
#include "engine/document_fetch.h"

#include <stdexcept>

#include "infra/http.h"
#include "infra/language_portable.h"

namespace vk {

std::string FetchDocument(HttpSession& session, const std::string& url,
                          const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    HttpResponse response = HttpGetToMemory(session, url, progress);
    // The status is checked only after the whole response has come back, so the body of an answer
    // that is not 200 is never returned.
    CheckDocumentStatus(response.status);
    return std::move(response.body);
}

void CheckDocumentStatus(std::uint32_t status) {
    if (status != 200) {
        throw std::runtime_error(Localized("Could not get update info: HTTP ", "无法获取更新信息：HTTP ") +
                                 std::to_string(status));
    }
}

}  // namespace vk

#pragma once

#include "backend/http_client.h"

#include <functional>
#include <memory>

namespace backend {

// The HTTP client under the backend client. It forwards every request to
// the inner client and, after a 2xx answer to a request that changes data
// (a table write or a storage upload/removal), calls onWrite once. Reads,
// procedure calls, URL signing, downloads, auth and server functions never
// call it; neither does a failed request.
class WriteAwareClient final : public HttpClient {
public:
    WriteAwareClient(std::shared_ptr<HttpClient> inner, std::function<void()> onWrite);
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    static bool changesData(const HttpRequest& request);

    std::shared_ptr<HttpClient> inner_;
    std::function<void()> onWrite_;
};

}  // namespace backend

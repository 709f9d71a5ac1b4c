/*
 * Sorts requests by method and URL path into writes and the rest, and reports a write once the
 * inner client has answered it with success. An exception from the inner client passes straight
 * through, so the callback is skipped then as well.
 */
#include "backend/write_aware_client.h"

namespace backend {

WriteAwareClient::WriteAwareClient(std::shared_ptr<HttpClient> inner, std::function<void()> onWrite)
    : inner_(std::move(inner)), onWrite_(std::move(onWrite)) {}

QCoro::Task<HttpResponse> WriteAwareClient::send(HttpRequest request) {
    // Decided before the send, because the request is moved into the inner client.
    const bool writes = changesData(request);
    // Copies: nothing of `this` is touched after the await.
    auto inner = inner_;
    auto onWrite = onWrite_;
    HttpResponse response = co_await inner->send(std::move(request));
    if (writes && response.ok() && onWrite) onWrite();
    co_return response;
}

bool WriteAwareClient::changesData(const HttpRequest& request) {
    const QByteArray& m = request.method;
    if (m != "POST" && m != "PATCH" && m != "PUT" && m != "DELETE") return false;
    const QString path = request.url.path();
    // Must precede the table test, since a procedure path also contains /rest/v1/.
    if (path.contains(QLatin1String("/rest/v1/rpc/"))) return false;
    if (path.contains(QLatin1String("/rest/v1/"))) return true;
    if (path.contains(QLatin1String("/storage/v1/object"))) {
        // These paths also contain the object prefix, so they are ruled out before the rest counts
        // as a write.
        static const char* const reads[] = {
            "/storage/v1/object/sign/",   "/storage/v1/object/list/",          "/storage/v1/object/info/",
            "/storage/v1/object/public/", "/storage/v1/object/authenticated/", "/storage/v1/object/upload/sign/",
        };
        for (const char* r : reads)
            if (path.contains(QLatin1String(r))) return false;
        return true;
    }
    return false;
}

}  // namespace backend

/*
 * Tests the client's storage and server function calls against a scripted service, and the HTTP
 * wrapper that signals data changes. The client tests register replies by method and path, run the
 * client's task to its end, and then inspect the request the service recorded as well as the
 * result. The wrapper is tested without that service: a small inner client returns a chosen status
 * or throws, and a counter shows how often the signal was raised.
 */
#include "client_fixture.h"

#include "backend/write_aware_client.h"

#include <QJsonArray>

using backend::FunctionsError;
using backend::ServiceError;
using testing_support::FakeReply;

TEST_F(ClientTest, StorageUploadDownloadRemoveAndSign) {
    service.on("POST", "/storage/v1/object/entry-photos/*",
               FakeReply::json(QJsonObject{{"Id", "o1"}, {"Key", "entry-photos/e1/p1.jpg"}}));
    service.on("GET", "/storage/v1/object/authenticated/entry-photos/*", FakeReply::text("JPEGBYTES", 200, "image/jpeg"));
    service.on("DELETE", "/storage/v1/object/entry-photos", FakeReply::json(QJsonArray{QJsonObject{{"name", "e1/p1.jpg"}}}));
    service.on("POST", "/storage/v1/object/sign/entry-photos",
               FakeReply::json(QJsonArray{
                   QJsonObject{{"path", "e1/p1.jpg"}, {"signedURL", "/object/sign/entry-photos/e1/p1.jpg?token=t1"}, {"error", QJsonValue::Null}},
                   QJsonObject{{"path", "e1/gone.jpg"}, {"signedURL", QJsonValue::Null}, {"error", "Either the object does not exist or you do not have access to it"}},
               }));
    auto bucket = client->storage("entry-photos");

    // Leading, doubled and trailing slashes are dropped, so "/e1//p1.jpg/" is sent as e1/p1.jpg.
    // The returned key is the "Key" of the reply, which includes the bucket.
    const QString key = run(bucket.upload("/e1//p1.jpg/", "JPEG", {.contentType = "image/jpeg", .upsert = true}));
    EXPECT_EQ(key, "entry-photos/e1/p1.jpg");
    auto r = service.requests().last();
    EXPECT_EQ(r.path, "/storage/v1/object/entry-photos/e1/p1.jpg");
    EXPECT_EQ(r.header("content-type"), "image/jpeg");
    // The upload options name no cache time, so this is the default.
    EXPECT_EQ(r.header("cache-control"), "max-age=3600");
    EXPECT_EQ(r.header("x-upsert"), "true");
    EXPECT_EQ(r.body, "JPEG");

    EXPECT_EQ(run(bucket.download("e1/p1.jpg")), "JPEGBYTES");

    // All paths travel in the body of one DELETE on the bucket, cleaned of slashes as for an
    // upload.
    run(bucket.remove({"e1/p1.jpg", "/e1/p2.jpg"}));
    r = service.requests().last();
    EXPECT_EQ(r.json(), QJsonObject({{"prefixes", QJsonArray{"e1/p1.jpg", "e1/p2.jpg"}}}));

    // One request signs all paths, and each path has its own outcome: a missing object yields an
    // entry with an error and no URL, while the call itself succeeds.
    const auto signedUrls = run(bucket.createSignedUrls({"e1/p1.jpg", "e1/gone.jpg"}, 3600));
    r = service.requests().last();
    EXPECT_EQ(r.json(), QJsonObject({{"expiresIn", 3600}, {"paths", QJsonArray{"e1/p1.jpg", "e1/gone.jpg"}}}));
    ASSERT_EQ(signedUrls.size(), 2);
    // The service answers with a path relative to its storage root, so the client has to put its
    // own address and /storage/v1 in front.
    EXPECT_EQ(signedUrls[0].url, service.url() + "/storage/v1/object/sign/entry-photos/e1/p1.jpg?token=t1");
    EXPECT_FALSE(signedUrls[1].url.has_value());
    EXPECT_FALSE(signedUrls[1].error.isEmpty());

    // This reply takes the place of the upload reply registered above for the same route.
    service.on("POST", "/storage/v1/object/entry-photos/*", FakeReply::error(413, "413", "Payload too large"));
    EXPECT_THROW(run(bucket.upload("e1/big.jpg", "X")), ServiceError);
}

TEST_F(ClientTest, StoragePathsWithDotSegmentsAreRefusedBeforeAnyRequest) {
    // The wildcard would answer any request, so a path that slipped through would be recorded and
    // counted below.
    service.on("*", "/storage/v1/*", FakeReply::json(QJsonArray{}));
    auto bucket = client->storage("entry-photos");
    // The list has dot segments at the start, in the middle and at the end, and one that is the
    // whole path. Resolved by a server, "../company/logo.jpg" would leave the bucket for another
    // one.
    for (const QString path : {"../company/logo.jpg", "e1/../../x.jpg", "e1/./p1.jpg", "..", "e1/.."}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(run(bucket.upload(path, "J")), std::invalid_argument);
        EXPECT_THROW(run(bucket.download(path)), std::invalid_argument);
        // One bad path refuses the whole removal, so the good path beside it is not deleted
        // either.
        EXPECT_THROW(run(bucket.remove({"e1/p1.jpg", path})), std::invalid_argument);
        EXPECT_THROW(run(bucket.createSignedUrls({path}, 60)), std::invalid_argument);
    }
    EXPECT_TRUE(service.requests().isEmpty());
    // Dots inside a name are no segment of their own.
    run(bucket.upload("e1/..p1.jpg", "J"));
    run(bucket.upload("e1/p1..jpg", "J"));
    // Both uploads reached the service, so the count goes from 0 to 2.
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(ClientTest, DownloadsPastTheirCapFailBeforeTheyAreHeld) {
    const QByteArray file(64 * 1024, 'x');
    service.on("GET", "/storage/v1/object/authenticated/company/*", FakeReply::text(file, 200, "image/jpeg"));
    auto bucket = client->storage("company");
    EXPECT_EQ(run(bucket.download("f1/logo.jpg", file.size())), file) << "the cap itself is allowed";
    // The limit is inclusive: 65536 bytes pass a cap of 65536 and fail one of 65535.
    EXPECT_THROW(run(bucket.download("f1/logo.jpg", file.size() - 1)), backend::ResponseTooLargeError);
    EXPECT_EQ(run(bucket.download("f1/logo.jpg")), file) << "no cap given";
}

TEST_F(ClientTest, ServerFunctionsAnswerStatusAndBodyAndFailWithBoth) {
    service.on("POST", "/functions/v1/admin-users", FakeReply::json(QJsonObject{{"userId", "u9"}}));
    auto answer = run(client->invoke("admin-users", QJsonObject{{"action", "create"}, {"email", "a@b.test"}}));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json(), QJsonObject({{"userId", "u9"}}));
    auto r = service.requests().last();
    EXPECT_EQ(r.json(), QJsonObject({{"action", "create"}, {"email", "a@b.test"}}));
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("apikey"), service.key().toUtf8());
    // The publishable key form is never a bearer for functions.
    EXPECT_TRUE(r.header("authorization").isEmpty());

    service.on("POST", "/functions/v1/send-code", FakeReply::json(QJsonObject{{"error", "delivery_blocked"}}, 400));
    try {
        run(client->invoke("send-code", QJsonObject{{"email", "a@b.test"}}));
        // Without this line a call that does not throw would skip the checks in the catch block
        // and the test would pass.
        ADD_FAILURE() << "expected FunctionsError";
    } catch (const FunctionsError& e) {
        EXPECT_EQ(e.status(), 400);
        // A JSON error body arrives parsed, so callers can read the error code from it.
        EXPECT_EQ(e.details().toObject().value("error"), "delivery_blocked");
        EXPECT_FALSE(e.relayError());
    }

    // The x-relay-error header sets this failure apart from one answered by the function itself.
    // The body is not JSON, so details() holds it as a plain string.
    service.on("POST", "/functions/v1/notify-entry",
               FakeReply{502, "upstream down", {{"x-relay-error", "true"}}});
    try {
        run(client->invoke("notify-entry"));
        ADD_FAILURE() << "expected FunctionsError";
    } catch (const FunctionsError& e) {
        EXPECT_EQ(e.status(), 502);
        EXPECT_EQ(e.details(), QJsonValue("upstream down"));
        EXPECT_TRUE(e.relayError());
    }

    signIn("token-F");
    run(client->invoke("admin-users"));
    // Once signed in, the session's token is the bearer; the first call, made without a session,
    // sent none.
    EXPECT_EQ(service.requests().last().header("authorization"), "Bearer token-F");
}

namespace {

// Answers every request with a fixed status, or fails without an answer.
class ScriptedHttp final : public backend::HttpClient {
public:
    int status = 200;
    bool fail = false;
    // The request is ignored. As this is a coroutine, the exception is kept in the task and comes
    // out where the task is awaited.
    QCoro::Task<backend::HttpResponse> send(backend::HttpRequest) override {
        if (fail) throw backend::TransportError(backend::TransportError::Kind::refused, {});
        co_return backend::HttpResponse{status, {}, {}};
    }
};

}  // namespace

TEST(WriteAwareClientTest, RaisesTheSignalOnlyAfterSuccessfulDataChanges) {
    struct Case {
        QByteArray method;
        QString path;
        int status;
        bool signal;
    };
    // Under /rest/v1 the four writing methods count, in capitals only, but not below rpc/. Under
    // storage a POST counts when the segment after object/ is a bucket, and not for sign, list,
    // info, public, authenticated or upload/sign, though these answer 200 too. Functions and auth
    // never count here, and neither do the statuses 409 and 500.
    const Case cases[] = {
        {"POST", "/rest/v1/entries", 201, true},
        {"PATCH", "/rest/v1/profiles", 204, true},
        {"PUT", "/rest/v1/profiles", 200, true},
        {"DELETE", "/rest/v1/entries", 204, true},
        {"GET", "/rest/v1/entries", 200, false},
        {"HEAD", "/rest/v1/entries", 200, false},
        {"post", "/rest/v1/entries", 201, false},
        {"POST", "/rest/v1/rpc/switch_company", 200, false},
        {"POST", "/rest/v1/entries", 409, false},
        {"POST", "/rest/v1/entries", 500, false},
        {"POST", "/storage/v1/object/entry-photos/e1/p1.jpg", 200, true},
        {"DELETE", "/storage/v1/object/entry-photos", 200, true},
        {"POST", "/storage/v1/object/sign/entry-photos", 200, false},
        {"POST", "/storage/v1/object/list/entry-photos", 200, false},
        {"POST", "/storage/v1/object/info/entry-photos/a", 200, false},
        {"POST", "/storage/v1/object/public/entry-photos/a", 200, false},
        {"POST", "/storage/v1/object/authenticated/entry-photos/a", 200, false},
        {"POST", "/storage/v1/object/upload/sign/entry-photos/a", 200, false},
        {"POST", "/functions/v1/notify-entry", 200, false},
        {"POST", "/auth/v1/token", 200, false},
        {"POST", "/auth/v1/logout", 204, false},
    };
    // The test keeps its own pointer to the inner client so that it can change the status after
    // the wrapper has taken it.
    auto inner = std::make_shared<ScriptedHttp>();
    int raised = 0;
    backend::WriteAwareClient client(inner, [&] { ++raised; });
    for (const auto& c : cases) {
        // Counting from zero for each case also catches a signal raised twice for one request.
        raised = 0;
        inner->status = c.status;
        backend::HttpRequest req{c.method, QUrl("https://p.example.test" + c.path), {}, {}};
        const auto res = testing_support::await(client.send(req));
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(raised, c.signal ? 1 : 0) << c.method.constData() << " " << c.path.toStdString() << " " << c.status;
    }
    // A request that gets no answer raises nothing and fails unchanged.
    raised = 0;
    inner->fail = true;
    EXPECT_THROW(testing_support::await(client.send({"POST", QUrl("https://p.example.test/rest/v1/entries"), {}, {}})),
                 backend::TransportError);
    EXPECT_EQ(raised, 0);
}

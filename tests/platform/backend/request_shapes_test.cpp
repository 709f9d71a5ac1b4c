/*
 * Checks the wire format of client calls whose exact query, body or headers decide what the
 * service does with them. A test registers answers on the fake service, runs client calls to
 * completion and then reads the requests the fake recorded. Routes have to be registered before
 * the call that needs them, and registering a route again replaces its answer. Checks that use
 * `last()` must follow their own call directly, since the next request takes that place.
 */
#include "client_fixture.h"

#include <QJsonArray>

using backend::UpsertOptions;
using testing_support::FakeReply;
using testing_support::RecordedRequest;

// Requests whose exact shape changes what the service does.

TEST_F(ClientTest, ArrayWritesNameTheUnionOfTheRowsColumns) {
    // The service refuses an array whose rows differ in their keys unless
    // the request names the columns.
    service.on("POST", "/rest/v1/shifts", [](const RecordedRequest& r) {
        // An insert of an array without `columns` gets the 400 answer and fails in `run`, so the
        // test cannot pass by luck. A single object gets past this check.
        if (r.json().isArray() && r.param("columns").isEmpty())
            return FakeReply::error(400, "PGRST102", "All object keys must match");
        return FakeReply::empty(201);
    });
    // The first row has no `note`, so the column list cannot be taken from the first row alone.
    const QJsonArray rows{QJsonObject{{"id", "a"}, {"worker", "Ana"}},
                          QJsonObject{{"id", "b"}, {"note", "late"}, {"worker", "Ben"}}};

    run(client->from("shifts").insert(rows).execute());
    auto r = service.requests().last();
    // Columns come in the order they are first met: `id` and `worker` from the first row, then
    // `note` from the second. Sorting the union would put `note` before `worker`.
    EXPECT_EQ(r.param("columns"), R"("id","worker","note")");
    EXPECT_EQ(r.json(), rows);

    run(client->from("shifts").upsert(rows, UpsertOptions{.onConflict = "entry_id, worker"}).select("id").execute());
    r = service.requests().last();
    // The whole query is compared as a list, so order counts too. The space in "entry_id, worker"
    // is gone from `on_conflict`.
    EXPECT_EQ(r.query, (QList<QPair<QString, QString>>{{"on_conflict", "entry_id,worker"},
                                                        {"columns", R"("id","worker","note")"},
                                                        {"select", "id"}}));

    // A single object, and an empty array, name no columns.
    run(client->from("shifts").insert(QJsonObject{{"id", "c"}}).execute());
    EXPECT_FALSE(service.requests().last().query.contains({"columns", QString()}));
    EXPECT_TRUE(service.requests().last().params("columns").isEmpty());
    // An empty array is still an array and names no columns, so the handler above would refuse it;
    // a plain 201 has to replace it first.
    service.on("POST", "/rest/v1/shifts", FakeReply::empty(201));
    run(client->from("shifts").upsert(QJsonArray{}).execute());
    EXPECT_TRUE(service.requests().last().params("columns").isEmpty());
}

TEST_F(ClientTest, SignedUrlsEncodeTheObjectNameTheServiceReturnsAsIs) {
    service.on("POST", "/storage/v1/object/sign/docs",
               FakeReply::json(QJsonArray{
                   QJsonObject{{"path", "e1/50% off #2.jpg"},
                               {"signedURL", "/object/sign/docs/e1/50% off #2.jpg?token=abc.def-ghi"},
                               {"error", QJsonValue::Null}},
                   QJsonObject{{"path", "e1/plain.jpg"},
                               {"signedURL", "/object/sign/docs/e1/plain.jpg?token=t2"},
                               {"error", QJsonValue::Null}},
               }));
    // The wildcard route serves any object below `docs`, so the recorded path shows which one the
    // URL really named.
    service.on("GET", "/storage/v1/object/sign/docs/*", FakeReply::text("BYTES", 200, "image/jpeg"));

    const auto urls = run(client->storage("docs").createSignedUrls({"e1/50% off #2.jpg", "e1/plain.jpg"}, 60));
    ASSERT_EQ(urls.size(), 2);
    // In the path `%` becomes `%25`, a space `%20` and `#` `%23`, while the `?` before the token
    // stays a separator. The service's relative URL is also put behind `/storage/v1`.
    EXPECT_EQ(urls[0].url, service.url() + "/storage/v1/object/sign/docs/e1/50%25%20off%20%232.jpg?token=abc.def-ghi");
    EXPECT_EQ(urls[1].url, service.url() + "/storage/v1/object/sign/docs/e1/plain.jpg?token=t2");

    // Fetched, the URL names its own object and carries the token.
    backend::NetworkHttpClient http;
    backend::HttpRequest get;
    get.method = "GET";
    get.url = QUrl(*urls[0].url);
    // Left raw, the `#` would start a fragment and the token would not be sent at all.
    const auto answer = run(http.send(get));
    EXPECT_EQ(answer.body, "BYTES");
    const auto fetched = service.requests().last();
    EXPECT_EQ(fetched.path, "/storage/v1/object/sign/docs/e1/50% off #2.jpg");
    EXPECT_EQ(fetched.param("token"), "abc.def-ghi");
}

TEST_F(ClientTest, SignOutRefreshesAnExpiredAccessTokenFirst) {
    service.on("POST", "/auth/v1/token", [&](const RecordedRequest& r) {
        if (r.param("grant_type") == "refresh_token") return FakeReply::json(sessionJson("access-2", "refresh-2"));
        return FakeReply::json(sessionJson("access-1", "refresh-1", 3600));
    });
    // The service refuses an expired token, so only a fresh one ends the session.
    service.on("POST", "/auth/v1/logout", [](const RecordedRequest& r) {
        return r.header("authorization") == "Bearer access-2" ? FakeReply::empty(204)
                                                               : FakeReply::error(401, "bad_jwt", "token is expired");
    });
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    // The session lasts 3600 s, so this is 60 s past its end. `signOut` has to notice the expiry
    // by itself.
    clock->setNow(clock->now().addSecs(3600 + 60));  // no tick ran
    // Drops the recorded sign-in, so that index 0 below is the refresh.
    service.clearRequests();

    run(client->auth().signOut());

    const auto all = service.requests();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].param("grant_type"), "refresh_token");
    EXPECT_EQ(all[0].json(), QJsonObject({{"refresh_token", "refresh-1"}}));
    EXPECT_EQ(all[1].path, "/auth/v1/logout");
    EXPECT_EQ(all[1].header("authorization"), "Bearer access-2");
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(store->stored().has_value());
}

TEST_F(ClientTest, NumbersInFiltersAreWrittenInTheirShortestExactForm) {
    service.on("GET", "/rest/v1/t", FakeReply::json(QJsonArray{}));
    // A float has to be written as a float: widened to double first, 0.1f would come out as
    // 0.10000000149011612.
    const QList<QPair<QVariant, QString>> cases = {
        {0.1, "0.1"},      {1.0 / 3.0, "0.3333333333333333"}, {2.5, "2.5"},     {19.99, "19.99"},
        {-0.3, "-0.3"},    {100.0, "100"},                      {1e-7, "1e-07"}, {float(0.1f), "0.1"},
        {qint64(7), "7"},  {1234567.891, "1234567.891"},
    };
    for (const auto& [value, text] : cases) {
        service.clearRequests();
        run(client->from("t").select().eq("amount", value).rows());
        const QString sent = service.requests().value(0).param("amount");
        EXPECT_EQ(sent, "eq." + text) << text.toStdString();
        // Whatever the form, it reads back to the same value.
        if (value.typeId() == QMetaType::Double) {
            // `mid(3)` skips "eq.". The float case is left out because "0.1" read as a double
            // differs from the widened 0.1f.
            EXPECT_EQ(sent.mid(3).toDouble(), value.toDouble());
        }
    }
}

TEST_F(ClientTest, AFunctionCalledWithoutABodySendsNone) {
    service.on("POST", "/functions/v1/*", FakeReply::json(QJsonObject{{"ok", true}}));

    run(client->invoke("delete-account"));
    auto r = service.requests().last();
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.header("content-type").isEmpty());

    // A null JSON value counts as no body, the same as leaving the argument out; it is not sent as
    // the text "null".
    run(client->invoke("delete-account", QJsonValue()));
    r = service.requests().last();
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.header("content-type").isEmpty());

    // An empty object is still a body.
    run(client->invoke("send-code", QJsonObject()));
    r = service.requests().last();
    EXPECT_EQ(r.body, "{}");
    EXPECT_EQ(r.header("content-type"), "application/json");
}

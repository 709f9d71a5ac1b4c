/*
 * Exercises the table, filter, write and remote procedure calls of the client against a fake
 * service that records what it receives. A test sets the answer for a route, runs a query built
 * from `from()` or `rpc()`, and compares both the recorded request and the value or exception that
 * comes back. The later tests cover reads longer than one page, where the client has to join
 * several answers into one result. Handlers that capture local variables by reference let a test
 * change the answer between calls without registering the route again.
 */
#include "client_fixture.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>

#include <algorithm>

using backend::OrderOptions;
using backend::QueryBuilder;
using backend::ServiceError;
using backend::TransportError;
using testing_support::FakeReply;

TEST_F(ClientTest, EveryRequestCarriesTheKeyAndTheBearerOfTheSession) {
    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    run(client->from("sites").select().rows());
    auto r = service.requests("GET", "/rest/v1/sites").value(0);
    EXPECT_EQ(r.header("apikey"), service.key().toUtf8());
    // With nobody signed in, the key itself serves as the bearer. After sign-in the token takes
    // that place, while `apikey` stays the same.
    EXPECT_EQ(r.header("authorization"), "Bearer " + service.key().toUtf8());

    signIn("token-A");
    run(client->from("sites").select().rows());
    r = service.requests("GET", "/rest/v1/sites").value(0);
    EXPECT_EQ(r.header("apikey"), service.key().toUtf8());
    EXPECT_EQ(r.header("authorization"), "Bearer token-A");
}

TEST_F(ClientTest, QueryBuilderWritesTheServiceQueryParameters) {
    struct Case {
        const char* what;
        // Receives the builder that `from("t")` returns and hands back the finished chain, so a
        // case holds just the part that differs.
        std::function<QueryBuilder(QueryBuilder)> build;
        // A list of pairs and not a map, because the order of the parameters is part of what is
        // compared.
        QList<QPair<QString, QString>> expected;
    };
    // The expected queries end in `order=id.asc` even where the case asks for no order, because
    // `rows()` without a limit reads in pages and needs a fixed order. In the `ilike` case `%`,
    // `_` and the backslash get a backslash in front. `*` becomes `_`, which matches any one
    // character, because the service would read `*` as another way to write `%`.
    const QList<Case> cases = {
        {"embedded resources, spaces outside quotes removed",
         [](QueryBuilder q) { return q.select("id, work_date,\n entry_shifts(id, note), sites(name)"); },
         {{"select", "id,work_date,entry_shifts(id,note),sites(name)"}, {"order", "id.asc"}}},
        {"filters in call order",
         [](QueryBuilder q) {
             // The value decides the text: a date is written as year-month-day, an empty QVariant
             // as `null` and a bool as `true`. "s 1" shows its space because the recorded query is
             // already decoded.
             return q.select().eq("site_id", "s 1").neq("n", 3).gte("d", QDate(2026, 3, 1)).is("paid_at", QVariant())
                 .is("active", true);
         },
         {{"select", "*"}, {"site_id", "eq.s 1"}, {"n", "neq.3"}, {"d", "gte.2026-03-01"}, {"paid_at", "is.null"},
          {"active", "is.true"}, {"order", "id.asc"}}},
        {"in quotes values with reserved signs",
         [](QueryBuilder q) { return q.select("id").in("id", {"a", "b,c", "(x)", "say \"hi\"", "back\\slash"}); },
         {{"select", "id"}, {"id", R"x(in.(a,"b,c","(x)","say \"hi\"","back\\slash"))x"}, {"order", "id.asc"}}},
        {"not in front of any filter",
         [](QueryBuilder q) { return q.select().not_().in("id", {"a", "b"}).not_().is("x", QVariant()).eq("y", 1); },
         {{"select", "*"}, {"id", "not.in.(a,b)"}, {"x", "not.is.null"}, {"y", "eq.1"}, {"order", "id.asc"}}},
        {"ilike of a literal escapes the wildcards",
         [](QueryBuilder q) { return q.select("id").ilike("name", QueryBuilder::likeLiteral(R"(50%_off*\x)")); },
         {{"select", "id"}, {"name", R"(ilike.50\%\_off_\\x)"}, {"order", "id.asc"}}},
        {"several order columns, nulls placement, limit",
         [](QueryBuilder q) {
             // The order terms are joined into one parameter in call order. No `id` is added at
             // the end here, because a read with its own limit is a single request.
             return q.select()
                 .order("invoice_date", OrderOptions{.ascending = false, .nullsFirst = false})
                 .order("name")
                 .order("n", {.nullsFirst = true})
                 .limit(2);
         },
         {{"select", "*"}, {"order", "invoice_date.desc.nullslast,name.asc,n.asc.nullsfirst"}, {"limit", "2"}}},
        {"a read of every row ends its order with id",
         [](QueryBuilder q) { return q.select().order("name", {.ascending = false}); },
         {{"select", "*"}, {"order", "name.desc,id.asc"}}},
        {"an order that names id already is kept as it is",
         [](QueryBuilder q) { return q.select().order("id", {.ascending = false}).order("name"); },
         {{"select", "*"}, {"order", "id.desc,name.asc"}}},
    };
    service.on("GET", "/rest/v1/t", FakeReply::json(QJsonArray{}));
    for (const auto& c : cases) {
        service.clearRequests();
        run(c.build(client->from("t")).rows());
        // An empty answer is shorter than a full page and so ends the read: one request per case.
        // The size is asserted because the next line indexes the list.
        const auto recorded = service.requests("GET", "/rest/v1/t");
        ASSERT_EQ(recorded.size(), 1) << c.what;
        EXPECT_EQ(recorded[0].query, c.expected) << c.what;
    }
}

TEST_F(ClientTest, QueryValuesArePercentEncodedSoTheServiceReadsThemUnchanged) {
    service.on("GET", "/rest/v1/t", FakeReply::json(QJsonArray{}));
    // Each value holds a sign that would change the query if sent raw: `+` can be read as a space,
    // `&` starts a new parameter, `#` a fragment and `%` an escape. The last value needs a plus
    // and a space to stay apart.
    const QStringList values = {"a+b", "x&y=z", "50% off", "#1?", "Ärger/ç", "plus + space"};
    for (const QString& v : values) {
        service.clearRequests();
        run(client->from("t").select().eq("name", v).rows());
        EXPECT_EQ(service.requests().value(0).param("name"), "eq." + v);
    }
}

TEST_F(ClientTest, ExactlyOneRowAndAtMostOneRow) {
    QJsonArray rows;
    // `rows` is captured by reference, so assigning to it below changes what the table holds for
    // the next call.
    service.on("GET", "/rest/v1/profiles", [&](const auto&) { return FakeReply::json(rows); });

    rows = {QJsonObject{{"id", "u1"}}};
    EXPECT_EQ(run(client->from("profiles").select().eq("id", "u1").single()).value("id"), "u1");
    // `single()` asks for one bare object instead of an array through this header. The check has
    // to stand before the next call, which would become the last request.
    EXPECT_EQ(service.requests().last().header("accept"), "application/vnd.pgrst.object+json");
    EXPECT_EQ(run(client->from("profiles").select().maybeSingle())->value("id"), "u1");

    rows = {};
    // For no row `maybeSingle()` gives an empty optional where `single()` below throws.
    EXPECT_FALSE(run(client->from("profiles").select().maybeSingle()).has_value());
    try {
        run(client->from("profiles").select().single());
        // Reached when nothing was thrown; without it the test would pass because the catch block
        // is skipped.
        ADD_FAILURE() << "no row must fail";
    } catch (const ServiceError& e) {
        EXPECT_EQ(e.status(), 406);
        EXPECT_EQ(e.code(), "PGRST116");
    }

    rows = {QJsonObject{{"id", "u1"}}, QJsonObject{{"id", "u2"}}};
    EXPECT_THROW(run(client->from("profiles").select().single()), ServiceError);
    // `maybeSingle()` accepts none or one, but does not pick one of two. The code is the one
    // `single()` gives for no row, so the code alone does not tell a caller which case it met.
    try {
        run(client->from("profiles").select().maybeSingle());
        ADD_FAILURE() << "two rows must fail";
    } catch (const ServiceError& e) {
        EXPECT_EQ(e.code(), "PGRST116");
    }
}

TEST_F(ClientTest, WritesSendTheirMethodsBodiesAndPreferences) {
    // Any method on `entries` is answered with an empty 201, so these writes differ just in what
    // they send. `materials` answers with a row, for the one write that asks for it back.
    service.on("*", "/rest/v1/entries", FakeReply::empty(201));
    service.on("POST", "/rest/v1/materials", FakeReply::json(QJsonArray{QJsonObject{{"id", 7}}}, 201));

    run(client->from("entries").insert(QJsonObject{{"id", "e1"}}).execute());
    run(client->from("entries").insert(QJsonArray{QJsonObject{{"id", "e1"}}, QJsonObject{{"id", "e2"}}}).execute());
    run(client->from("entries").upsert(QJsonObject{{"id", "e1"}}).execute());
    run(client->from("entries").upsert(QJsonObject{{"id", "e1"}}, {.onConflict = "site_id, name", .ignoreDuplicates = true}).execute());
    run(client->from("entries").update(QJsonObject{{"status", "active"}}).eq("id", "e1").execute());
    run(client->from("entries").remove().in("id", {"e1", "e2"}).execute());
    const QJsonValue stored = run(client->from("materials").upsert(QJsonObject{{"name", "Farbe"}}).select("id").execute());

    const auto r = service.requests();
    // The checks below go by position, in the order of the calls above: 0 and 1 are inserts, 2 and
    // 3 upserts, 4 the update, 5 the removal and 6 the upsert that reads back.
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].header("content-type"), "application/json");
    EXPECT_EQ(r[0].json(), QJsonObject({{"id", "e1"}}));
    // A plain insert states no preference, so a duplicate key is left to the service to refuse.
    EXPECT_TRUE(r[0].header("prefer").isEmpty());
    EXPECT_TRUE(r[1].json().isArray());
    // Merging is the default of an upsert; `ignoreDuplicates` switches to the other resolution in
    // the next line.
    EXPECT_EQ(r[2].header("prefer"), "resolution=merge-duplicates");
    EXPECT_EQ(r[3].header("prefer"), "resolution=ignore-duplicates");
    EXPECT_EQ(r[3].param("on_conflict"), "site_id,name");
    EXPECT_EQ(r[4].method, "PATCH");
    // The filter of an update travels in the query and the body holds just the changed columns.
    // Were the filter lost, the request would address the whole table.
    EXPECT_EQ(r[4].param("id"), "eq.e1");
    EXPECT_EQ(r[4].json(), QJsonObject({{"status", "active"}}));
    EXPECT_EQ(r[5].method, "DELETE");
    EXPECT_EQ(r[5].param("id"), "in.(e1,e2)");
    EXPECT_TRUE(r[5].body.isEmpty());
    // `select()` after a write asks for the stored rows. Both preferences share one header, joined
    // by a comma.
    EXPECT_EQ(r[6].header("prefer"), "resolution=merge-duplicates,return=representation");
    EXPECT_EQ(r[6].param("select"), "id");
    EXPECT_EQ(stored, QJsonArray({QJsonObject{{"id", 7}}}));
}

TEST_F(ClientTest, RemoteProceduresAnswerAnyJsonValue) {
    QJsonValue answer;
    service.on("POST", "/rest/v1/rpc/platform_overview", [&](const auto&) { return FakeReply::json(answer); });
    // Bare values and null are valid answers as well as objects and arrays, and must come back
    // unwrapped with their type kept.
    const QList<QJsonValue> answers = {QJsonValue::Null, 5, "text", true, QJsonObject{{"a", 1}}, QJsonArray{1, 2}};
    for (const auto& a : answers) {
        answer = a;
        EXPECT_EQ(run(client->rpc("platform_overview", {{"company", "c1"}})), a);
    }
    const auto r = service.requests().last();
    EXPECT_EQ(r.json(), QJsonObject({{"company", "c1"}}));
    EXPECT_EQ(r.header("content-type"), "application/json");

    // No body at all reads as JSON null, so a caller cannot tell it from a procedure that returned
    // null.
    service.on("POST", "/rest/v1/rpc/empty", FakeReply::empty(204));
    EXPECT_TRUE(run(client->rpc("empty")).isNull());
}

TEST_F(ClientTest, ServiceErrorsAreTypedAndDistinctFromTransportFailures) {
    // The five fields are given different values so that a mix-up, such as hint for details, shows
    // up below.
    service.on("POST", "/rest/v1/rpc/set_company_member_role",
               FakeReply::error(403, "42501", "permission denied", "only the owner", "ask the owner"));
    try {
        run(client->rpc("set_company_member_role", {{"target_user", "u2"}}));
        ADD_FAILURE() << "expected a service error";
    } catch (const ServiceError& e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_EQ(e.code(), "42501");
        EXPECT_EQ(e.message(), "permission denied");
        EXPECT_EQ(e.details(), QJsonValue("only the owner"));
        EXPECT_EQ(e.hint(), "ask the owner");
    }

    // A port where nobody listens: no answer at all.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the probe gives it up again, so a
    // connection to it is refused at once instead of timing out.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    auto offline = backend::SupabaseClient::create(QStringLiteral("http://127.0.0.1:%1").arg(port), service.key(),
                                                   {.sessionStore = store, .clock = clock});
    try {
        run(offline->from("sites").select().rows());
        ADD_FAILURE() << "expected a transport error";
    } catch (const ServiceError&) {
        // Caught apart from the transport error so that a wrong type is reported for what it is.
        // Callers depend on the difference: a service error is an answer, a transport error means
        // none came.
        ADD_FAILURE() << "a refused connection is no service error";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::refused);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("connection"));
    }
}

namespace {

QJsonArray numberedRows(int count) {
    QJsonArray rows;
    // `n` is the row's position, which lets a test find a lost, repeated or misplaced row by
    // comparing `n` with the index.
    for (int i = 0; i < count; ++i) rows.append(QJsonObject{{"id", QString::number(i)}, {"n", i}});
    return rows;
}

}  // namespace

TEST_F(ClientTest, ReadsOfWholeTablesPageThroughUntilEveryRowHasArrived) {
    // The service answers at most 1,000 rows at a time.
    for (const int count : {0, 999, 1000, 2500}) {
        service.on("GET", "/rest/v1/entries", FakeReply::json(numberedRows(count)));
        service.clearRequests();

        const QJsonArray rows = run(client->from("entries").select("id,n").order("n").rows());

        ASSERT_EQ(rows.size(), count);
        for (int i = 0; i < count; ++i) ASSERT_EQ(rows[i].toObject().value("n").toInt(), i) << count;
        const auto pages = service.requests();
        // A page shorter than 1,000 rows ends the read. 999 rows take 999 / 1000 + 1 = 1 request;
        // 1000 rows take 2, because a full page does not show that it was the last and the second
        // comes back empty; 2500 rows take 3.
        ASSERT_EQ(pages.size(), count / 1000 + 1) << count;
        for (int p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].header("range-unit"), "items");
            // Both ends are included: page 0 is `0-999`, page 1 is `1000-1999`. The range moves on
            // by the full page size even where fewer rows are left.
            EXPECT_EQ(pages[p].header("range"), QByteArray::number(p * 1000) + '-' + QByteArray::number(p * 1000 + 999));
            EXPECT_EQ(pages[p].param("order"), "n.asc,id.asc");
        }
    }

    // execute() of a read pages the same way; a read with its own limit does not.
    service.on("GET", "/rest/v1/entries", FakeReply::json(numberedRows(1500)));
    EXPECT_EQ(run(client->from("entries").select().execute()).toArray().size(), 1500);
    service.clearRequests();
    // The 1000 is the most the fake hands out in one answer. Although that page is full, the
    // client must not ask for the other 500 rows.
    EXPECT_EQ(run(client->from("entries").select().limit(5).rows()).size(), 1000);  // the fake ignores limit
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests().value(0).header("range").isEmpty());

    // A page that fails fails the whole read.
    int served = 0;
    service.on("GET", "/rest/v1/entries", [&](const testing_support::RecordedRequest&) {
        // The first page arrives in full and the second fails. The read has to throw, because
        // returning the first 1,000 rows would pass a partial table off as the whole.
        return ++served == 2 ? FakeReply::error(503, "", "busy") : FakeReply::json(numberedRows(2500));
    });
    EXPECT_THROW(run(client->from("entries").select().rows()), ServiceError);
}

namespace {

// -1, 0 or 1 as `a` sorts before, with or after `b` (numbers by value, else as text).
int compareValues(const QJsonValue& a, const QJsonValue& b) {
    // Callers should use just the sign of the result, since the text comparison below may give
    // other values than -1 and 1.
    if (a.isDouble() && b.isDouble()) return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    return a.toString().compare(b.toString());
}

// The rows sorted as the request's `order` asks, as the service sorts them:
// rows that agree on every key it names come in no fixed order, here a new
// shuffle for every request.
QJsonArray sortedAsAsked(const QJsonArray& rows, const testing_support::RecordedRequest& r, QRandomGenerator& random) {
    QList<QPair<quint32, QJsonObject>> shuffled;
    // The random rank is drawn once per row, before sorting. Drawing it inside the comparison
    // would give contradictory answers for the same pair, which `std::sort` does not allow.
    for (const QJsonValue& row : rows) shuffled.append({random.generate(), row.toObject()});
    // A request without `order` gives no terms, so its rows come back fully shuffled.
    const QStringList terms = r.param("order").split(',', Qt::SkipEmptyParts);
    std::sort(shuffled.begin(), shuffled.end(), [&](const auto& a, const auto& b) {
        for (const QString& term : terms) {
            const QStringList parts = term.split('.');
            const int c = compareValues(a.second.value(parts[0]), b.second.value(parts[0]));
            // The first term on which two rows differ decides. For `n.asc,id.asc`, rows with equal
            // `n` go on to `id`. A term without a direction counts as ascending.
            if (c != 0) return parts.value(1) == "desc" ? c > 0 : c < 0;
        }
        // Reached when the rows agree on all the terms; the rank then stands for the service's
        // freedom to order them as it likes.
        return a.first < b.first;
    });
    QJsonArray sorted;
    for (const auto& [rank, row] : shuffled) sorted.append(row);
    return sorted;
}

}  // namespace

TEST_F(ClientTest, PagesOfRowsThatShareTheirSortValuesNeitherRepeatNorSkipARow) {
    // 2,500 rows in three runs of equal `n`: two page boundaries fall inside a run.
    QJsonArray rows;
    // Padding to four digits ("r0007") makes the ids sort as text in the same order as by number.
    // `i % 3` gives runs of 834, 833 and 833 rows, so in sorted order the boundary at 1000 falls
    // into the run of 1 and the one at 2000 into the run of 2.
    for (int i = 0; i < 2500; ++i)
        rows.append(QJsonObject{{"id", QString("r%1").arg(i, 4, 10, QChar('0'))}, {"n", i % 3}});
    // The fixed seed makes a failure repeatable. The generator is shared by the requests, so one
    // page is shuffled differently from the next.
    QRandomGenerator random(43);
    // If the client sent `n.asc` alone, a row could land on page 0 in one shuffle and on page 1 in
    // the next, while another row appeared on neither. The added `id` leaves no ties.
    service.on("GET", "/rest/v1/entries", [&](const testing_support::RecordedRequest& r) {
        return FakeReply::json(sortedAsAsked(rows, r, random));
    });

    const QJsonArray read = run(client->from("entries").select("id,n").order("n").rows());

    ASSERT_EQ(read.size(), 2500);
    QSet<QString> ids;
    int previous = -1;
    for (const QJsonValue& row : read) {
        ids.insert(row["id"].toString());
        EXPECT_GE(row["n"].toInt(), previous) << "in the order asked for";
        previous = row["n"].toInt();
    }
    // A repeated row would make the set smaller than the list. Together with the size of 2500
    // above, this rules out both repeats and gaps.
    EXPECT_EQ(ids.size(), 2500) << "every row exactly once";
    EXPECT_EQ(service.requests().size(), 3);
}

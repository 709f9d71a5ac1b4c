/*
 * Runs the hosted repository against a fake service, and the in-memory one both directly and
 * through its providers. A hosted test registers a reply for a path, awaits the repository call,
 * then checks the result or the recorded request body. Registering the same path again replaces
 * the reply but keeps the recorded requests, which lets one repository go through several answers.
 * The in-memory tests rely on state that carries over from one call to the next, so their steps
 * can't be reordered freely.
 */
#include "features/platform/data/providers.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "core/data/row_fields.h"
#include "backend/supabase_client.h"
#include "features/platform/data/local_platform_repository.h"
#include "features/platform/data/supabase_platform_repository.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using testing_support::await;
using testing_support::FakeHostedService;
using testing_support::FakeReply;

namespace {

// Needs the fake's address and key, so the fake comes first. Callers declare it before the
// repository, and as locals are destroyed in reverse order it outlives the repository that holds
// the client.
std::shared_ptr<backend::SupabaseClient> clientFor(FakeHostedService& service) {
    return backend::SupabaseClient::create(service.url(), service.key(), {});
}

}  // namespace

TEST(PlatformRepositoryTest, HostedViewingCompanyReadsTheFirstRow) {
    FakeHostedService service;
    SupabasePlatformRepository repo(clientFor(service));
    struct Case {
        const char* name;
        QJsonValue answer;
        std::optional<QString> expected;
    };
    // Keeps two results apart: no row or a null name gives no value, while a name of spaces is
    // trimmed to an empty text that is still a value. An optional holding "" doesn't equal
    // nullopt, so the comparison tells them apart.
    const Case cases[] = {
        {"no row", QJsonArray{}, std::nullopt},
        {"a name, trimmed", QJsonArray{QJsonObject{{"company_name", "  Bau Quarnet "}}}, QString("Bau Quarnet")},
        {"spaces give the empty text", QJsonArray{QJsonObject{{"company_name", "   "}}}, QString("")},
        {"null name", QJsonArray{QJsonObject{{"company_name", QJsonValue::Null}}}, std::nullopt},
    };
    for (const auto& tc : cases) {
        service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::json(tc.answer));
        EXPECT_EQ(await(repo.viewingCompany()), tc.expected) << tc.name;
    }
    // The answer is a list as expected, but its first entry can't be read as a row, so this fails
    // instead of counting as no firm.
    service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::json(QJsonArray{1}));
    EXPECT_THROW(await(repo.viewingCompany()), std::runtime_error) << "a row that is no object";
    service.on("POST", "/rest/v1/rpc/admin_viewing_company", FakeReply::error(403, "42501", "permission denied"));
    EXPECT_THROW(await(repo.viewingCompany()), backend::ServiceError);
}

TEST(PlatformRepositoryTest, HostedCloseCompanySendsANullTarget) {
    FakeHostedService service;
    service.on("POST", "/rest/v1/rpc/set_admin_company_view", FakeReply::json(QJsonValue::Null));
    SupabasePlatformRepository repo(clientFor(service));
    await(repo.closeCompany());
    const auto calls = service.requests("POST", "/rest/v1/rpc/set_admin_company_view");
    ASSERT_EQ(calls.size(), 1);
    // The key has to be present with a null value. An empty object would compare unequal here, and
    // the service picks a procedure by the argument names in the body.
    EXPECT_EQ(calls[0].json().toObject(), (QJsonObject{{"target", QJsonValue::Null}}));
}

// Closing with nothing open has to be harmless, and the view stays empty before and after.
TEST(PlatformRepositoryTest, InMemoryViewsNoFirmAfterClosing) {
    state::ProviderContainer c;
    EXPECT_FALSE(await(c.read(platformRepositoryProvider)->viewingCompany()).has_value());
    await(c.read(platformRepositoryProvider)->closeCompany());
    EXPECT_FALSE(await(c.read(platformRepositoryProvider)->viewingCompany()).has_value());
}

namespace platform_repository_test {
namespace {

// One write call with its expected request. The name serves as the last part of the path and as
// the failure label, and run takes the repository as a parameter so that each entry can be used
// with a fresh one.
struct Procedure {
    const char* name;
    std::function<QCoro::Task<void>(SupabasePlatformRepository&)> run;
    QJsonObject args;
};

TEST(PlatformRepositoryTest, HostedWritesCallTheirProcedureWithItsArguments) {
    // The lambdas aren't coroutines themselves; they hand on the task that the repository method
    // returns. Opening a firm goes through switch_company, whereas closing uses
    // set_admin_company_view with a null target.
    const Procedure procedures[] = {
        {"switch_company", [](auto& r) { return r.openCompany(QStringLiteral("company-2")); },
         QJsonObject{{"target_company", "company-2"}}},
        {"set_company_active", [](auto& r) { return r.setCompanyActive(QStringLiteral("company-3"), false); },
         QJsonObject{{"target_company", "company-3"}, {"active", false}}},
        {"set_person_status", [](auto& r) { return r.setPersonStatus(QStringLiteral("person-3"), QStringLiteral("blocked")); },
         QJsonObject{{"target_person", "person-3"}, {"new_status", "blocked"}}},
        {"platform_delete_company", [](auto& r) { return r.deleteCompany(QStringLiteral("company-3")); },
         QJsonObject{{"target", "company-3"}}},
    };
    for (const Procedure& p : procedures) {
        // A new fake for each procedure starts with no recorded requests, so the count of 2 below
        // covers just this entry's calls.
        FakeHostedService service;
        const QString path = QStringLiteral("/rest/v1/rpc/") + QString::fromLatin1(p.name);
        // Whatever the procedure answers (nothing, null, a number) is ignored.
        service.on("POST", path, FakeReply::empty());
        SupabasePlatformRepository repo(clientFor(service));
        await(p.run(repo));
        // The second run meets a body that does hold a value, and the write still has to complete
        // without trying to interpret it.
        service.on("POST", path, FakeReply::json(QJsonValue(42)));
        await(p.run(repo));
        const auto calls = service.requests("POST", path);
        // Both runs are recorded under the same path although the reply changed in between. The
        // check also guards the index on the next line.
        ASSERT_EQ(calls.size(), 2) << p.name;
        EXPECT_EQ(calls[0].json().toObject(), p.args) << p.name;

        service.on("POST", path, FakeReply::error(403, "42501", "permission denied"));
        EXPECT_THROW(await(p.run(repo)), backend::ServiceError) << p.name << ": a refusal reaches the caller";
    }
}

TEST(PlatformRepositoryTest, HostedReadsTakeAnyAnswerKind) {
    FakeHostedService service;
    SupabasePlatformRepository repo(clientFor(service));

    // Sent as raw text because a bare null is neither an object nor an array, the two forms a
    // QJsonDocument holds at the top level. It has to read as an empty overview, not as a parse
    // failure.
    service.on("POST", "/rest/v1/rpc/platform_overview", FakeReply::text("null", 200, "application/json"));
    EXPECT_EQ(await(repo.overview()), PlatformOverview{}) << "a bare null";
    service.on("POST", "/rest/v1/rpc/platform_overview", FakeReply::json(QJsonObject{{"companies", 4}}));
    EXPECT_EQ(await(repo.overview()).companies, 4);

    // The second row has just an id, which is enough for a firm.
    service.on("POST", "/rest/v1/rpc/platform_companies",
               FakeReply::json(QJsonArray{QJsonObject{{"id", "a"}, {"name", "Eins"}}, QJsonObject{{"id", "b"}}}));
    const auto firms = await(repo.companies());
    ASSERT_EQ(firms.size(), 2);
    EXPECT_EQ(firms[0].name, u"Eins");
    EXPECT_EQ(firms[1].id, u"b");
    // The first row is valid, yet no partial list comes back: the exception from the second row
    // ends the whole read.
    service.on("POST", "/rest/v1/rpc/platform_companies",
               FakeReply::json(QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"name", "ohne id"}}}));
    EXPECT_THROW(await(repo.companies()), rows::RowFormatError) << "one row without id fails the list";
    // An empty object isn't taken for an empty list, so a wrong kind of answer can't pass as "no
    // firms".
    service.on("POST", "/rest/v1/rpc/platform_companies", FakeReply::json(QJsonObject{}));
    EXPECT_THROW(await(repo.companies()), rows::RowFormatError) << "not a list";

    service.on("POST", "/rest/v1/rpc/platform_people",
               FakeReply::json(QJsonArray{QJsonObject{{"id", "p"}, {"status", "pending"}}}));
    // QList::value gives a default person when the list is empty, so a missing row fails the
    // comparison instead of reading out of bounds.
    EXPECT_EQ(await(repo.people()).value(0).status, u"pending");
    service.on("POST", "/rest/v1/rpc/platform_people", FakeReply::text("\"text\"", 200, "application/json"));
    EXPECT_THROW(await(repo.people()), rows::RowFormatError) << "a bare string";

    // The answer has no id, so the detail takes the "a" that was asked for.
    service.on("POST", "/rest/v1/rpc/platform_company_detail", FakeReply::json(QJsonObject{{"name", "Eins"}}));
    const auto detail = await(repo.companyDetail(QStringLiteral("a")));
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->id, u"a");
    EXPECT_EQ(service.requests("POST", "/rest/v1/rpc/platform_company_detail")[0].json().toObject(),
              (QJsonObject{{"target", "a"}}));
    // A detail that is no object means no detail, in contrast to the lists above, which throw on a
    // wrong kind.
    service.on("POST", "/rest/v1/rpc/platform_company_detail", FakeReply::text("7", 200, "application/json"));
    EXPECT_FALSE(await(repo.companyDetail(QStringLiteral("a"))).has_value()) << "a bare number";

    // A service error isn't softened into an empty overview the way a null answer is.
    service.on("POST", "/rest/v1/rpc/platform_overview", FakeReply::error(500, "XX000", "boom"));
    EXPECT_THROW(await(repo.overview()), backend::ServiceError);
}

TEST(PlatformRepositoryTest, HostedBroadcastSendsAllFiveKeysAndReadsTheAnswer) {
    FakeHostedService service;
    service.on("POST", "/functions/v1/admin-broadcast",
               FakeReply::json(QJsonObject{{"sent", 0}, {"recipients", 3}, {"error", QJsonValue::Null}}));
    SupabasePlatformRepository repo(clientFor(service));
    // The arguments run audience, body, channel, subject, test flag. Body and subject are both
    // QString, so swapping them would compile; the request check below catches it.
    const BroadcastResult counted =
        await(repo.broadcast(Audience::owners, QStringLiteral("Hallo"), NoticeChannel::push, QString(), true));
    EXPECT_EQ(counted, (BroadcastResult{.sent = 0, .recipients = 3}));
    await(repo.broadcast(Audience::pending, QStringLiteral("Bitte"), NoticeChannel::email, QStringLiteral("Konto"), false));
    const auto calls = service.requests("POST", "/functions/v1/admin-broadcast");
    ASSERT_EQ(calls.size(), 2);
    // Object equality ignores key order but not extra or missing keys. The null QString passed as
    // subject arrives as "", so the key isn't dropped or sent as null.
    EXPECT_EQ(calls[0].json().toObject(), (QJsonObject{{"channel", "push"}, {"segment", "owners"}, {"subject", ""},
                                                       {"body", "Hallo"}, {"test", true}}));
    EXPECT_EQ(calls[1].json().toObject(), (QJsonObject{{"channel", "email"}, {"segment", "pending"},
                                                       {"subject", "Konto"}, {"body", "Bitte"}, {"test", false}}));

    // A successful reply of the wrong kind ends up as an error code in the result, while the
    // refused request below throws.
    service.on("POST", "/functions/v1/admin-broadcast", FakeReply::json(QJsonArray{}));
    EXPECT_EQ(await(repo.broadcast(Audience::everyone, QStringLiteral("x"), NoticeChannel::email, QString(), true)),
              (BroadcastResult{.error = QStringLiteral("no_answer")}));
    service.on("POST", "/functions/v1/admin-broadcast", FakeReply::error(400, "bad", "bad request"));
    // Failures under /functions/v1 raise FunctionsError, not the ServiceError that the procedure
    // calls raise, so a caller handling both needs to cover both types.
    EXPECT_THROW(await(repo.broadcast(Audience::everyone, QStringLiteral("x"), NoticeChannel::email, QString(), true)),
                 backend::FunctionsError);
}

TEST(PlatformRepositoryTest, InMemoryDemo) {
    // One repository serves the whole test, so the writes further down change what later reads
    // return.
    LocalPlatformRepository repo;
    EXPECT_EQ(await(repo.overview()), LocalPlatformRepository::demoOverview);
    const auto firms = await(repo.companies());
    ASSERT_EQ(firms.size(), 3);
    EXPECT_EQ(firms[0].name, u"Tarvik Malerei");
    // Without a zone argument QDateTime means local time, so the demo date is local midnight.
    EXPECT_EQ(firms[0].createdAt, QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    EXPECT_FALSE(firms[2].isActive);
    const auto people = await(repo.people());
    ASSERT_EQ(people.size(), 3);
    // The demo lists belong together: the first two people are the owners of the first two firms,
    // matched by e-mail address.
    EXPECT_EQ(people[0].email, firms[0].ownerEmailAddress);
    EXPECT_EQ(people[1].email, firms[1].ownerEmailAddress);
    EXPECT_EQ(people[2].status, u"pending");

    // The third firm starts inactive, so turning it on is a visible change. The call with the
    // unknown company-9 tries to turn a firm off, and all three still have to be active
    // afterwards.
    await(repo.setCompanyActive(QStringLiteral("company-3"), true));
    await(repo.setCompanyActive(QStringLiteral("company-9"), false));
    // Reads the list again, as firms holds the result from before the writes.
    const auto after = await(repo.companies());
    EXPECT_TRUE(after[2].isActive);
    EXPECT_TRUE(after[0].isActive && after[1].isActive) << "an unknown id changes nothing";

    // Done while nothing is being viewed, so any value afterwards would have to come from the
    // unknown id.
    await(repo.openCompany(QStringLiteral("company-9")));
    EXPECT_FALSE(await(repo.viewingCompany()).has_value()) << "an unknown firm is not viewed";
    await(repo.openCompany(QStringLiteral("company-2")));
    EXPECT_EQ(await(repo.viewingCompany()), std::optional<QString>(QStringLiteral("Bau Quarnet"))) << "the opened firm is viewed";
    // Opening another firm without closing first replaces the one being viewed.
    await(repo.openCompany(QStringLiteral("company-3")));
    EXPECT_EQ(await(repo.viewingCompany()), std::optional<QString>(QStringLiteral("Elektro Kordel")));
    await(repo.closeCompany());
    EXPECT_FALSE(await(repo.viewingCompany()).has_value()) << "closing forgets it";
    // The demo has no detail even for a firm that it lists.
    EXPECT_FALSE(await(repo.companyDetail(QStringLiteral("company-1"))).has_value());

    // Everyone is owners plus workers, 3 + 6 = 9; the one pending person isn't added on top.
    const std::pair<Audience, qint64> audiences[] = {
        {Audience::everyone, 9}, {Audience::owners, 3}, {Audience::workers, 6}, {Audience::pending, 1}};
    for (const auto& [audience, n] : audiences) {
        // With the test flag set, the demo reports whom it would reach but sends nothing: owners
        // give 0 sent of 3. The push call below has the flag off and reports 3 of 3.
        EXPECT_EQ(await(repo.broadcast(audience, QStringLiteral("x"), NoticeChannel::email, QString(), true)),
                  (BroadcastResult{.sent = 0, .recipients = n}));
        EXPECT_EQ(await(repo.broadcast(audience, QStringLiteral("x"), NoticeChannel::push, QString(), false)),
                  (BroadcastResult{.sent = n, .recipients = n}));
    }
}

// The first value a future provider settles on.
template <typename T, typename P>
std::optional<T> settled(state::ProviderContainer& c, const P& provider) {
    // Declared before the subscription because the callback writes to it by reference; the
    // subscription is then destroyed first. Loading and error states carry no value and leave it
    // empty.
    std::optional<T> value;
    auto sub = c.listen(provider, [&](const state::AsyncValue<T>& v) { if (v.hasValue()) value = v.valueOrNull(); }, true);
    // Runs until a value has arrived. If the wait ends without one, the caller gets an empty
    // optional and its own check fails.
    testing_support::waitUntil([&] { return value.has_value(); });
    return value;
}

TEST(PlatformRepositoryTest, ProvidersReadTheDemo) {
    state::ProviderContainer c;
    // The value type has to be spelled out, since it can't be deduced from the arguments. An
    // unsettled provider gives an empty optional, which doesn't equal the demo overview.
    EXPECT_EQ(settled<PlatformOverview>(c, platformOverviewProvider), LocalPlatformRepository::demoOverview);
    // The fallback to an empty list turns a provider that didn't settle into size 0, a plain
    // failure against 3.
    EXPECT_EQ(settled<QList<PlatformCompany>>(c, platformCompaniesProvider).value_or(QList<PlatformCompany>{}).size(), 3);
    EXPECT_EQ(settled<QList<PlatformPerson>>(c, platformPeopleProvider).value_or(QList<PlatformPerson>{}).size(), 3);
    // Two optionals are nested here: the outer one says whether the provider settled, the inner
    // one whether there is a detail. The outer has to be checked first, because the expected
    // result is a settled provider with no detail.
    const auto detail = settled<std::optional<PlatformCompanyDetail>>(c, platformCompanyDetailProvider(QStringLiteral("company-1")));
    ASSERT_TRUE(detail.has_value());
    EXPECT_FALSE(detail->has_value());
}

}  // namespace
}  // namespace platform_repository_test

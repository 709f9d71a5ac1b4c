/*
 * Runs the two customer repositories and the provider that looks up one customer by id. The local
 * repository is driven directly, and a StreamRecorder collects the lists that watchAll publishes
 * after changes. The Supabase one talks to a fake service: a test registers a reply for a method
 * and path, calls the repository, then inspects the recorded request. The provider test uses a
 * container without overrides and follows one customer through a change and a deletion.
 */
#include "core/data/deletes.h"
#include "features/customers/data/providers.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"
#include "features/customers/data/local_customers_repository.h"
#include "features/customers/data/supabase_customers_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;
using testing_support::StreamRecorder;

namespace {

// Reduces a list to its display names, so order and content can be compared in one assertion.
QStringList displayNames(const QList<Customer>& customers) {
    QStringList names;
    for (const Customer& c : customers) names.append(c.displayName());
    return names;
}

}  // namespace

TEST(LocalCustomersRepositoryTest, SeedsTwoOrganisations) {
    LocalCustomersRepository repo;
    StreamRecorder<QList<Customer>> all(repo.watchAll());
    // The first list arrives on listening, without a save before it.
    ASSERT_TRUE(all.waitFor(1));
    EXPECT_EQ(displayNames(all.last()), QStringList({u"Hausverwaltung Venmoor GmbH"_s, u"Selvar Quarnet"_s}));
    for (const Customer& c : all.last()) EXPECT_EQ(c.kind, CustomerKind::organisation);
    EXPECT_TRUE(all.last()[0].vatId.startsWith(u"ATU"_s));
    // "ATU" followed by eight more characters makes 11.
    EXPECT_EQ(all.last()[0].vatId.size(), 11);
}

TEST(LocalCustomersRepositoryTest, ListsByNameIgnoringCaseUmlautsLast) {
    LocalCustomersRepository repo;
    StreamRecorder<QList<Customer>> all(repo.watchAll());
    await(repo.save(Customer{.id = u"a"_s, .firmName = u"Ärzte Haus"_s}));
    await(repo.save(Customer{.id = u"b"_s, .firmName = u"zimmerei Berg"_s}));
    await(repo.save(Customer{.id = u"c"_s, .firmName = u"Alpha Bau"_s}));
    // Four lists: the one on listening and one for each of the three saves. Waiting for the count
    // makes sure last() is the list after the final save.
    ASSERT_TRUE(all.waitFor(4));
    // "Ärzte Haus" comes after "zimmerei Berg" because Ä has a higher code point than z; a
    // locale-aware sort would put it near the top.
    EXPECT_EQ(displayNames(all.last()),
              QStringList({u"Alpha Bau"_s, u"Hausverwaltung Venmoor GmbH"_s, u"Selvar Quarnet"_s, u"zimmerei Berg"_s,
                           u"Ärzte Haus"_s}));
}

TEST(LocalCustomersRepositoryTest, SaveReplacesByIdUntrimmedAndDeleteRemoves) {
    LocalCustomersRepository repo;
    StreamRecorder<QList<Customer>> all(repo.watchAll());
    // The id is that of a seeded customer, so the save replaces it and the list keeps its size of
    // two.
    const Customer saved = await(repo.save(Customer{.id = u"customer-2"_s, .firstName = u" Zora "_s}));
    // Trimming happens in toRow, which the local repository doesn't apply: the blanks survive both
    // in the answer and in the list.
    EXPECT_EQ(saved.firstName, u" Zora "_s);
    ASSERT_TRUE(all.waitFor(2));
    ASSERT_EQ(all.last().size(), 2);
    EXPECT_EQ(all.last()[1].firstName, u" Zora "_s);
    await(repo.remove(u"customer-1"_s));
    EXPECT_THROW(await(repo.remove(u"nobody"_s)), NotDeletedError);
    // The four lists are the initial one, one after the save and one after each of the two remove
    // calls. The refused removal therefore publishes as well, with unchanged content.
    ASSERT_TRUE(all.waitFor(4));
    ASSERT_EQ(all.last().size(), 1);
    EXPECT_EQ(all.last()[0].id, u"customer-2"_s);
}

class SupabaseCustomersTest : public ClientTest {};

TEST_F(SupabaseCustomersTest, ListsByDisplayNameDescendingAndFailsOnARowWithoutId) {
    // The null city must be read as an empty text and must not fail the row. The display name is
    // derived from kind and last name, as the reply carries no display_name.
    service.on("GET", "/rest/v1/customers",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}, {u"kind"_s, u"person"_s},
                                                      {u"last_name"_s, u"Berg"_s}, {u"city"_s, QJsonValue::Null}}}));
    SupabaseCustomersRepository repo(client);
    StreamRecorder<QList<Customer>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(all.last().size(), 1);
    EXPECT_EQ(all.last()[0].displayName(), u"Berg"_s);
    EXPECT_EQ(all.last()[0].city, u""_s);
    const auto request = service.requests("GET", "/rest/v1/customers").first();
    EXPECT_EQ(request.param(u"select"_s), u"*"_s);
    // The server does the sorting here. Customers with equal names are ordered by id, which keeps
    // their order stable between requests, and rows without a name go last.
    EXPECT_EQ(request.param(u"order"_s), u"display_name.desc.nullslast,id.asc"_s);
    // The first recorder stops before the reply is swapped, so the broken row is meant for the
    // second one alone.
    all.cancel();

    service.on("GET", "/rest/v1/customers", FakeReply::json(QJsonArray{QJsonObject{{u"last_name"_s, u"X"_s}}}));
    StreamRecorder<QList<Customer>> broken(repo.watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !broken.errors.isEmpty(); }));
    // One unreadable row fails the whole list: the error arrives and no partial list is published.
    EXPECT_TRUE(broken.values.isEmpty());
}

TEST_F(SupabaseCustomersTest, SaveUpsertsTrimmedAndAnswersTheGivenCustomer) {
    service.on("POST", "/rest/v1/customers", FakeReply::empty(201));
    SupabaseCustomersRepository repo(client);
    const Customer given{.id = u"c1"_s, .kind = CustomerKind::person, .firstName = u"  Ana "_s};
    // The request body is trimmed, but the caller gets back the customer as given, with its
    // blanks.
    const Customer saved = run(repo.save(given));
    EXPECT_EQ(saved.firstName, u"  Ana "_s);
    const auto upserts = service.requests("POST", "/rest/v1/customers");
    ASSERT_EQ(upserts.size(), 1);
    // With this preference the POST updates a row that has the same key instead of failing on the
    // duplicate, so one request serves both creating and changing.
    EXPECT_TRUE(upserts[0].header("prefer").contains("resolution=merge-duplicates"));
    EXPECT_EQ(upserts[0].json().toObject(), given.toRow());
    EXPECT_EQ(upserts[0].json()[u"first_name"_s], u"Ana"_s);

    service.on("POST", "/rest/v1/customers", FakeReply::error(403, u"42501"_s, u"denied"_s));
    // A refusal by the service reaches the caller as an exception. A maintainer who catches it in
    // the repository would make a denied save look like a success.
    EXPECT_THROW(run(repo.save(given)), backend::ServiceError);
}

TEST_F(SupabaseCustomersTest, DeleteFiltersByIdAndFailsWhenNoRowWasDeleted) {
    service.on("DELETE", "/rest/v1/customers", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"c9"_s}}}));
    SupabaseCustomersRepository repo(client);
    run(repo.remove(u"c9"_s));
    const auto deletes = service.requests("DELETE", "/rest/v1/customers");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].param(u"id"_s), u"eq.c9"_s);
    // A delete whose filter matches nothing is still a successful request. Asking for the deleted
    // rows back is what lets the repository tell the two outcomes apart: one row means done, an
    // empty array becomes NotDeletedError.
    EXPECT_TRUE(deletes[0].header("prefer").contains("return=representation"));

    // Deleted elsewhere meanwhile, or not this account's to delete: no row back.
    service.on("DELETE", "/rest/v1/customers", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo.remove(u"c9"_s)), NotDeletedError);
}

TEST(CustomerProvidersTest, CustomerByIdFollowsTheList) {
    state::ProviderContainer c;
    // No id is a valid argument and gives no customer, so callers needn't check before asking.
    EXPECT_FALSE(c.read(customerByIdProvider(std::nullopt)).has_value());

    std::optional<Customer> seen;
    // The subscription has to live until the end of the test, because the later saves and
    // deletions are seen only through this callback writing to seen.
    auto sub = c.listen(customerByIdProvider(u"customer-1"_s), [&](const std::optional<Customer>& v) { seen = v; },
                        true);
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->displayName(), u"Hausverwaltung Venmoor GmbH"_s);
    EXPECT_FALSE(c.read(customerByIdProvider(u"nobody"_s)).has_value());

    // The change goes through the repository and not the provider. It shows up in seen only if the
    // lookup follows the watched list.
    await(c.read(customersRepositoryProvider)->save(seen->copyWith({.firmName = u"Venmoor Immobilien"_s})));
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen && seen->firmName == u"Venmoor Immobilien"_s; }));
    await(c.read(customersRepositoryProvider)->remove(u"customer-1"_s));
    // A deleted customer turns into an empty value, not an error.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !seen.has_value(); }));
}

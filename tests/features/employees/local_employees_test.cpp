/*
 * Drives the in-memory employee store through its own calls and then through the providers that
 * read it. The fixture holds one subscription and keeps the latest emitted list, so a test can
 * compare the sorted view from the stream with rows(), which stays in insertion order. Writes are
 * awaited first, and the event queue is drained before the emitted list is read.
 */
#include "features/employees/data/local_employees_repository.h"
#include "features/employees/data/providers.h"
#include "support/event_loop.h"
#include "support/await.h"

#include <gtest/gtest.h>

using testing_support::drainEvents;
using testing_support::await;

namespace {

QStringList names(const QList<Employee>& list) {
    QStringList out;
    for (const auto& e : list) out << e.name;
    return out;
}

// The listener captures this, so a Fixture must stay where it was built; the tests create it as a
// local. The destructor body disposes the repository while latest and sub still exist, because
// members are destroyed only after it.
struct Fixture {
    Fixture() {
        sub = repo.watchEmployees().listen([this](const QList<Employee>& l) { latest = l; });
        drainEvents();
    }
    ~Fixture() { repo.dispose(); }
    // Drains first, because an awaited write may still have its new list queued for the listener.
    QList<Employee> list() {
        drainEvents();
        return latest;
    }
    LocalEmployeesRepository repo;
    QList<Employee> latest;
    async::Subscription sub;
};

}  // namespace

TEST(EmployeeTest, ReadsRowsAndComparesById) {
    // Null columns have defaults: a null email becomes empty text, a null is_active counts as
    // active, and a null user_id means no account.
    const Employee e = Employee::fromRow(
        {{"id", "e1"}, {"full_name", "Ana"}, {"email", QJsonValue::Null}, {"is_active", QJsonValue::Null}, {"user_id", QJsonValue::Null}});
    EXPECT_EQ(e.email, "");
    EXPECT_TRUE(e.isActive);
    EXPECT_FALSE(e.hasAccount);
    const Employee linked = Employee::fromRow({{"id", "e2"}, {"full_name", "B"}, {"is_active", false}, {"user_id", "u"}});
    EXPECT_FALSE(linked.isActive);
    EXPECT_TRUE(linked.hasAccount);
    // Equality looks at the id alone, so two versions of one employee compare equal even when
    // their names differ.
    EXPECT_EQ((Employee{.id = "x", .name = "A"}), (Employee{.id = "x", .name = "B"}));
    EXPECT_NE((Employee{.id = "x"}), (Employee{.id = "y"}));
    const Employee inactive = linked.copyWith({.isActive = true});
    EXPECT_TRUE(inactive.hasAccount);
    EXPECT_EQ(inactive.id, "e2");
}

TEST(LocalEmployeesRepositoryTest, SeedIsListedByLowerCasedName) {
    Fixture f;
    EXPECT_EQ(names(f.list()), (QStringList{"Orvena Kelmadi", "Ravin Venmoor", "Telo Quarnet"}));
    const auto telo = f.repo.rows().first();
    EXPECT_EQ(telo.id, "emp-telo");
    EXPECT_EQ(telo.email, "telo@veltrano.demo");
    EXPECT_TRUE(telo.hasAccount);
    // By raw character codes "anna" would come last, since 'a' (97) is greater than 'T' (84). It
    // comes first only because the names are compared in lower case.
    await(f.repo.save(Employee{.id = "n", .name = "anna"}));
    EXPECT_EQ(names(f.list()).first(), "anna");
}

TEST(LocalEmployeesRepositoryTest, EnsureNamesAddsOnlyMissingNamesOnce) {
    Fixture f;
    await(f.repo.ensureNames({}));
    await(f.repo.ensureNames({"  ", ""}));
    await(f.repo.ensureNames({"orvena kelmadi"}));
    EXPECT_EQ(f.repo.rows().size(), 3);

    // Three names add one row: the first is trimmed and stored, the second matches it without
    // regard to case within the same call, and the third is already seeded.
    await(f.repo.ensureNames({"  Mara Dost ", "mara dost", "Ravin Venmoor"}));
    const auto rows = f.repo.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.last().name, "Mara Dost");
    EXPECT_EQ(rows.last().id.size(), 36);
    EXPECT_TRUE(rows.last().isActive);
    EXPECT_FALSE(rows.last().hasAccount);
    EXPECT_EQ(rows.last().email, "");
}

TEST(LocalEmployeesRepositoryTest, EnsureAccountEmployeeLinksByEmailThenByName) {
    Fixture f;
    // No seeded row has this address, so the name decides, ignoring case and outer spaces. The
    // address is stored trimmed and in lower case, while the name is trimmed but keeps its typed
    // case.
    const Employee byName = await(f.repo.ensureAccountEmployee(" Orvena@X.ch ", "  orvena KELMADI "));
    EXPECT_EQ(byName.id, "emp-orvena");
    EXPECT_EQ(byName.email, "orvena@x.ch");
    EXPECT_EQ(byName.name, "orvena KELMADI");
    EXPECT_TRUE(byName.hasAccount);

    const Employee byEmail = await(f.repo.ensureAccountEmployee("TELO@veltrano.demo", "Telo Q."));
    EXPECT_EQ(byEmail.id, "emp-telo");
    EXPECT_EQ(byEmail.name, "Telo Q.");

    const Employee fresh = await(f.repo.ensureAccountEmployee("new@x.ch", " New Person ", QString("u-1")));
    EXPECT_EQ(fresh.name, "New Person");
    EXPECT_TRUE(fresh.hasAccount);
    // Three seeded rows plus the new person make 4; the two calls before updated rows in place.
    EXPECT_EQ(f.repo.rows().size(), 4);
    EXPECT_TRUE(await(f.repo.sendInvitation("a@b", "A", "de")));

    await(f.repo.save(byName.copyWith({.isActive = false})));
    EXPECT_TRUE(f.repo.rows()[1].hasAccount) << "saving never changes the link";
    await(f.repo.remove("emp-orvena"));
    EXPECT_EQ(f.repo.rows().size(), 3);
}

TEST(EmployeeProvidersTest, SuggestionsAreTheActiveNames) {
    state::ProviderContainer container;
    auto sub = container.listen(employeeNameSuggestionsProvider, [](const QStringList&) {}, true);
    EXPECT_TRUE(container.read(employeeNameSuggestionsProvider).isEmpty()) << "empty while loading";
    drainEvents();
    EXPECT_EQ(container.read(employeeNameSuggestionsProvider),
              (QStringList{"Orvena Kelmadi", "Ravin Venmoor", "Telo Quarnet"}));
    auto repo = container.read(employeesRepositoryProvider);
    // The id is that of a seeded row, so this replaces the row, and the inactive name drops out of
    // the suggestions.
    await(repo->save(Employee{.id = "emp-ravin", .name = "Ravin Venmoor", .isActive = false}));
    drainEvents();
    EXPECT_EQ(container.read(employeeNameSuggestionsProvider), (QStringList{"Orvena Kelmadi", "Telo Quarnet"}));
}

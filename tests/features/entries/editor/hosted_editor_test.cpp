// Saving a row through the editor against the fake hosted service: the
// requests that find or make the site, store the row, ask for the new-row
// mail and register the people.
#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/employees/data/supabase_employees_repository.h"
#include "features/entries/data/providers.h"
#include "features/entries/data/supabase_entries_repository.h"
#include "features/entries/presentation/entry_editor.h"
#include "features/sites/data/providers.h"
#include "features/sites/data/supabase_sites_repository.h"
#include "platform/backend/client_fixture.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

namespace hosted_editor_test {
namespace {

using namespace Qt::StringLiterals;
using testing_support::FakeReply;
using testing_support::RecordedRequest;

// A site as the service returns it. The default year and month are those newRow() edits, so such a
// row belongs to the editor's month.
QJsonObject siteRow(const QString& id, const QString& name, int year = 2027, int month = 3) {
    return {{u"id"_s, id}, {u"name"_s, name}, {u"year"_s, year}, {u"month"_s, month}, {u"created_by"_s, QJsonValue()}};
}

// Puts the real Supabase repositories under the editor, all on the client of the base fixture. The
// tests can therefore judge a save by the requests the fake service has recorded, their order of
// need and their contents.
class HostedEditor : public ClientTest {
protected:
    // The base set-up runs first because the service and the client used here come from it.
    // Handlers are then set from general to specific: a test replaces one later by calling on()
    // again for the same path.
    void SetUp() override {
        ClientTest::SetUp();
        // A backend that accepts every write and reads nothing.
        service.on("*", "/rest/v1/*", FakeReply::empty(201));
        service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));
        // Sends the posted site back as the stored one, in a list, so the id in the request is
        // also the id the editor goes on with.
        service.on("POST", "/rest/v1/sites", [](const RecordedRequest& r) {
            return FakeReply::json(QJsonArray{r.json().toObject()}, 201);
        });
        service.on("POST", "/functions/v1/notify-entry", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
        // An ini file in the temporary folder keeps the test away from the settings of whoever
        // runs it.
        prefs = std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat);
        AppUser foreman;
        foreman.id = u"u1"_s;
        foreman.fullName = u"Jorin Test"_s;
        foreman.role = UserRole::foreman;
        // Each repository is cast to its interface, the type its provider holds. The signed-in
        // foreman gives the new row its author and the right to register names.
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          currentUserProvider.overrideWithValue(std::optional<AppUser>(foreman)),
                          sitesRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<SitesRepository>(std::make_shared<SupabaseSitesRepository>(client))),
                          entriesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EntriesRepository>(
                              std::make_shared<SupabaseEntriesRepository>(client))),
                          employeesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EmployeesRepository>(
                              std::make_shared<SupabaseEmployeesRepository>(client)))}});
    }

    void TearDown() override {
        // Subscriptions are dropped before the container they listen to, and events still queued
        // are run off before the next test starts.
        held.clear();
        container.reset();
        testing_support::drainEvents();
    }

    // Opens the editor on a new row of March 2027 with no site chosen. The listener is stored in
    // held so that the provider stays in use while a test works with the returned reference.
    EntryEditor& newRow() {
        const EntryEditorArgs args{.year = 2027, .month = 3};
        held.push_back(container->listen(entryEditorProvider(args), [](const EntryDraft&) {}));
        return container->read(entryEditorProvider(args).notifier());
    }

    // Members are destroyed in reverse order, so the folder goes last, after the settings whose
    // file lies in it.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<async::Subscription> held;
};

TEST_F(HostedEditor, ANewSiteIsStoredBeforeTheRowAndTheMailIsAskedOnce) {
    EntryEditor& e = newRow();
    e.setSiteName(u"  Hofgasse 3, Graz "_s);
    e.addShift();
    // Index 0 is the foreman's own shift, index 1 the one just added.
    const QList<WorkerShift> shifts = e.state().entry.shifts;
    e.updateShift(shifts[1].copyWith({.workerName = u" Ana Krasniqi "_s}));
    // Registering the names fails once: the row is stored already.
    service.on("POST", "/rest/v1/employees", FakeReply::error(500, u"XX000"_s, u"boom"_s));

    // The error reaches the caller although site and row are stored by then; the requests checked
    // below show how far the save got.
    EXPECT_THROW(run(e.save()), backend::ServiceError);
    const auto createdSites = service.requests("POST", "/rest/v1/sites");
    ASSERT_EQ(createdSites.size(), 1);
    const QJsonObject site = createdSites.first().json().toObject();
    EXPECT_EQ(site[u"name"_s].toString(), u"Hofgasse 3, Graz"_s);
    EXPECT_EQ(site[u"year"_s].toInt(), 2027);
    EXPECT_EQ(site[u"month"_s].toInt(), 3);
    // Before making a site the editor looks for one of the same trimmed name, year and month,
    // without regard to letter case. The empty answer from SetUp leads to the POST above.
    const auto find = service.requests("GET", "/rest/v1/sites").first();
    EXPECT_EQ(find.param(u"name"_s), u"ilike.Hofgasse 3, Graz"_s);
    EXPECT_EQ(find.param(u"month"_s), u"eq.3"_s);
    EXPECT_EQ(find.param(u"year"_s), u"eq.2027"_s);

    const auto rows = service.requests("POST", "/rest/v1/entries");
    ASSERT_EQ(rows.size(), 1);
    // The row carries the id of the site just made, so the site has to be stored first.
    EXPECT_EQ(rows.first().json()[u"site_id"_s].toString(), site[u"id"_s].toString());
    const QJsonArray storedShifts = service.requests("POST", "/rest/v1/entry_shifts").first().json().toArray();
    ASSERT_EQ(storedShifts.size(), 2);
    EXPECT_EQ(storedShifts[1][u"worker_name"_s].toString(), u"Ana Krasniqi"_s);
    // The names are looked up in one request, each in quotes, and since the answer is empty the
    // editor goes on to post them.
    const auto names = service.requests("GET", "/rest/v1/employees");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.first().param(u"full_name"_s), u"in.(\"Jorin Test\",\"Ana Krasniqi\")"_s);
    // The mail request is waited for because it need not have arrived when the save ends.
    ASSERT_TRUE(testing_support::waitUntil([&] { return service.count("POST", "/functions/v1/notify-entry") == 1; }));

    // Saving again: the site is found by its name, the row stored again, the
    // names registered, and no second mail.
    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{site}));
    service.on("POST", "/rest/v1/employees", FakeReply::empty(201));
    const Site saved = run(e.save());
    EXPECT_EQ(saved.id, site[u"id"_s].toString());
    EXPECT_EQ(service.count("POST", "/rest/v1/sites"), 1);
    EXPECT_EQ(service.count("POST", "/rest/v1/entries"), 2);
    // One post that failed and one that went through.
    EXPECT_EQ(service.count("POST", "/rest/v1/employees"), 2);
    // Gives a second mail request time to arrive; without the pause the count below could pass too
    // early.
    testing_support::drainEvents(20);
    EXPECT_EQ(service.count("POST", "/functions/v1/notify-entry"), 1);
    EXPECT_EQ(service.requests("POST", "/functions/v1/notify-entry").first().json()[u"entryId"_s].toString(),
              e.state().entry.id);
}

TEST_F(HostedEditor, ASiteIsFoundByItsOwnNameWhateverItsSignsAndByNoOther) {
    // The service reads `*` as `%` in like patterns, escaped or not.
    const QStringList names = {u"A*B"_s, u"AxB"_s, u"A%B"_s, u"A_B"_s, u"50%"_s, u"500"_s, u"Bau\\1"_s, u"Bau 1"_s};
    // Read as a like pattern, some of these names match others: A*B also fits AxB, A%B and A_B,
    // and 50% also fits 500. The backslash is the escape sign of such patterns. Every row gets an
    // id made from its name, so a wrong pick shows at once.
    QJsonArray table;
    for (const QString& name : names) table.append(siteRow(u"id-"_s + name, name));
    // Answers as the service would, with every row of the month that fits the pattern. That can be
    // several, and then the editor has to pick the one whose name is really equal.
    service.on("GET", "/rest/v1/sites", [table](const RecordedRequest& r) {
        QJsonArray found;
        // Cuts off the operator so that the bare pattern is left for matching.
        const QString pattern = r.param(u"name"_s).mid(QStringLiteral("ilike.").size());
        for (const QJsonValue& row : table)
            if (r.param(u"year"_s) == u"eq.2027"_s && r.param(u"month"_s) == u"eq.3"_s &&
                testing_support::FakeHostedService::matchesLike(pattern, row[u"name"_s].toString(), true))
                found.append(row);
        return FakeReply::json(found);
    });
    // One editor serves all names. Its row was opened without a site, so a different name on the
    // next save moves the row to another site and doesn't rename the last one.
    EntryEditor& e = newRow();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Lower case input shows that the exact pick still ignores letter case: "a*b" has to find
        // A*B and not AxB.
        e.setSiteName(name.toLower());
        const Site site = run(e.save());
        EXPECT_EQ(site.id, u"id-"_s + name);
        EXPECT_EQ(service.requests("POST", "/rest/v1/entries").last().json()[u"site_id"_s].toString(), site.id);
    }
    EXPECT_EQ(service.count("POST", "/rest/v1/sites"), 0) << "no site was made";

    // No row of the table has this name, and near ones such as AxB must not be taken in its place.
    e.setSiteName(u"A?B"_s);
    const Site made = run(e.save());
    EXPECT_EQ(service.count("POST", "/rest/v1/sites"), 1) << "a name no site bears makes a site";
    EXPECT_EQ(made.name, u"A?B"_s);
}

}  // namespace
}  // namespace hosted_editor_test

// The draft of a site-log row and how saving it finds, creates or renames
// the row's site, over the in-memory stores.
#include "editor_fixture.h"
#include "features/sites/data/site_names.h"


namespace entry_editor_test {
namespace {

using namespace entry_editor_tests;

// Both demo constants must match what LocalSitesRepository starts with, since the tests compare
// stored ids and names against them.
const QString firstSite = u"site-1"_s;  // the first demo site
const QString firstSiteName = u"Rruga Agim Ramadani 15, Prishtinë"_s;

// Builds a shift whose times and break differ from the 480, 1020 and 30 a fresh shift gets, with a
// note made from its id. A test can then see that saving trims the name and leaves the other
// fields alone. The id has to be that of a shift already in the draft, because updateShift
// replaces by id.
WorkerShift named(const QString& id, const QString& name) {
    return WorkerShift{.id = id, .workerName = name, .startMinutes = 420, .endMinutes = 990, .breakMinutes = 45,
                       .note = u"n-"_s + id};
}

// Runs the save to its end and hands on what it throws, which the EXPECT_THROW checks below depend
// on.
Site save(EntryEditor& editor) { return testing_support::await(editor.save()); }

// The stores, the preferences and the container come from the fixture. A test makes the container
// for its user first, loads the site if it edits a stored row, and then asks for the editor.
class EntryEditorState : public EditorTest {};

TEST_F(EntryEditorState, ANewRowStartsOnTodayInThisMonthAndOnTheFirstInAnother) {
    // The spaces around the name are there so that the checks below can show the trimming.
    makeContainer(userWithRole(UserRole::foreman, u"  Jorin Test "_s));
    const QDate today = QDate::currentDate();
    const EntryDraft now = editor(thisMonth()).state();
    EXPECT_EQ(now.entry.date, today);
    EXPECT_EQ(now.siteName, u""_s);
    EXPECT_EQ(now.entry.siteId, u""_s);
    EXPECT_FALSE(now.entry.updatedAt.has_value());
    ASSERT_EQ(now.entry.shifts.size(), 1);
    const WorkerShift& author = now.entry.shifts.first();
    EXPECT_EQ(author.workerName, u"Jorin Test"_s) << "the author's name, trimmed";
    EXPECT_EQ(now.entry.createdByName, u"Jorin Test"_s);
    EXPECT_EQ(author.startMinutes, 480);
    EXPECT_EQ(author.endMinutes, 1020);
    EXPECT_EQ(author.breakMinutes, 30);
    EXPECT_FALSE(author.employeeId.has_value());
    EXPECT_EQ(author.id.size(), 36);

    // Five months back is another month whatever day the test runs: from March 2027 it is October
    // 2026. With no "today" to fall on in that month, the row starts on the 1st.
    const QDate other = today.addMonths(-5);
    EntryEditor& past = editor({.year = other.year(), .month = other.month()});
    EXPECT_EQ(past.state().entry.date, QDate(other.year(), other.month(), 1));
    EXPECT_TRUE(past.isNew());

    EntryEditor& e = editor(thisMonth());
    // A shift added later has the same default times as the author's but a blank name and an id of
    // its own, so the two can be changed and removed separately.
    e.addShift();
    const WorkerShift added = e.state().entry.shifts.last();
    EXPECT_EQ(added.workerName, u""_s);
    EXPECT_EQ(added.startMinutes, 480);
    EXPECT_EQ(added.endMinutes, 1020);
    EXPECT_EQ(added.breakMinutes, 30);
    EXPECT_NE(added.id, author.id);
}

TEST_F(EntryEditorState, TheAuthorIsTheDeviceNameOrNobodyWhenSignedOut) {
    makeContainer(std::nullopt);
    EXPECT_EQ(editor(thisMonth()).state().entry.shifts.first().workerName, u""_s);
    EXPECT_EQ(editor(thisMonth()).state().entry.createdByName, u""_s);

    // The subscriptions go before the container they came from. The device name is then written
    // while no container exists, so the next one starts with it.
    held.clear();
    container.reset();
    prefs->setValue(u"identity_name"_s, u" Werkstatt-PC "_s);
    makeContainer(std::nullopt);
    EXPECT_EQ(editor(thisMonth()).state().entry.createdByName, u"Werkstatt-PC"_s);
}

TEST_F(EntryEditorState, EditingAStoredRowStartsFromItAndItsSite) {
    makeContainer(userWithRole(UserRole::worker));
    // The site has to be loaded before the editor is asked for, because the draft is filled from
    // the loaded row and site; an id that isn't among them counts as not found.
    loadSite(firstSite);
    EntryEditor& e = editor(thisMonth(firstSite, u"entry-1"_s));
    EXPECT_TRUE(e.found());
    EXPECT_FALSE(e.isNew());
    EXPECT_EQ(e.state().siteName, firstSiteName);
    EXPECT_EQ(e.state().entry.id, u"entry-1"_s);
    EXPECT_EQ(e.state().entry.shifts.size(), 2);

    // Leaving out the entry id asks for a new row, here with the site already chosen.
    EntryEditor& fresh = editor(thisMonth(firstSite));
    EXPECT_EQ(fresh.state().siteName, firstSiteName) << "a new row on a site carries its name";
    EXPECT_EQ(fresh.state().entry.siteId, firstSite);
}

TEST_F(EntryEditorState, SettersChangeOnlyWhatTheySay) {
    makeContainer(userWithRole(UserRole::foreman));
    EntryEditor& e = editor(thisMonth());
    // The setter takes a date with a time, and the draft keeps the date part.
    e.setDate(QDateTime(QDate(2026, 3, 14), QTime(15, 20)));
    EXPECT_EQ(e.state().entry.date, QDate(2026, 3, 14));

    e.setCustomValue(u"c1"_s, u"12,5"_s);
    e.setCustomValue(u"c2"_s, QString());
    EXPECT_EQ(e.state().entry.customValues.value(u"c1"_s), u"12,5"_s);
    // value() gives a null string for a missing key, and Qt treats null and empty strings as
    // equal, so the comparison below would pass even if the key had been removed. contains() is
    // what tells the two apart.
    ASSERT_TRUE(e.state().entry.customValues.contains(u"c2"_s)) << "an empty value is kept, not removed";
    EXPECT_EQ(e.state().entry.customValues.value(u"c2"_s), u""_s);

    e.addShift();
    e.addShift();
    // A copy taken now keeps the ids and the old order: index 0 is the author's shift, 1 and 2 are
    // the added ones.
    const QList<WorkerShift> before = e.state().entry.shifts;
    e.removeShift(u"no-such-shift"_s);
    EXPECT_EQ(e.state().entry.shifts.size(), 3);
    // copyWith leaves the id as it was, and by that id the editor finds the shift to replace.
    e.updateShift(before[1].copyWith({.workerName = u"Ana"_s, .breakMinutes = 0}));
    EXPECT_EQ(e.state().entry.shifts[1].workerName, u"Ana"_s) << "replaced in its place";
    EXPECT_EQ(e.state().entry.shifts[1].breakMinutes, 0);
    e.removeShift(before[0].id);
    ASSERT_EQ(e.state().entry.shifts.size(), 2);
    EXPECT_EQ(e.state().entry.shifts[0].id, before[1].id);

    // The second call appends to the first, giving p1, p2, p3; without p2 the photo p3 moves to
    // index 1.
    e.addPhotos({Attachment{.id = u"p1"_s}, Attachment{.id = u"p2"_s}});
    e.addPhotos({Attachment{.id = u"p3"_s}});
    e.removePhoto(u"p2"_s);
    ASSERT_EQ(e.state().entry.photos.size(), 2);
    EXPECT_EQ(e.state().entry.photos[1].id, u"p3"_s);
    e.setSiteName(u"  Hof "_s);
    EXPECT_EQ(e.state().siteName, u"  Hof "_s) << "as typed";
}

TEST_F(EntryEditorState, ANewSiteNameCreatesTheSiteOfTheEditorsMonthThenTheRow) {
    makeContainer(userWithRole(UserRole::foreman));
    const int sitesBefore = int(allSites().size());
    // A month fixed in the arguments shows that the new site is dated by the editor and not by the
    // current day.
    EntryEditor& e = editor({.year = 2027, .month = 3});
    const QString authorShift = e.state().entry.shifts.first().id;
    e.setSiteName(u"  Hofgasse 3, Graz "_s);
    e.addShift();
    e.addShift();
    e.addShift();
    // Four shifts, the author's and three added. Two of them get a blank name below, one of spaces
    // and one null, so two remain after the save.
    const QList<WorkerShift> shifts = e.state().entry.shifts;
    e.updateShift(named(shifts[0].id, u"Ana"_s));
    e.updateShift(named(shifts[1].id, u"   "_s));
    e.updateShift(named(shifts[2].id, u"  Ivo Berisha "_s));
    e.updateShift(named(shifts[3].id, QString()));

    const Site site = save(e);
    EXPECT_EQ(site.name, u"Hofgasse 3, Graz"_s);
    EXPECT_EQ(site.year, 2027);
    EXPECT_EQ(site.month, 3);
    const QList<Site> after = allSites();
    ASSERT_EQ(after.size(), sitesBefore + 1);
    EXPECT_EQ(after.last().id, site.id);

    const QList<WorkEntry> rows = allRows();
    // The local store appends a row with a new id, so the saved one is the last.
    const WorkEntry stored = rows.last();
    EXPECT_EQ(stored.siteId, site.id);
    ASSERT_EQ(stored.shifts.size(), 2) << "blank names are dropped";
    EXPECT_EQ(stored.shifts[0].id, authorShift);
    EXPECT_EQ(stored.shifts[0].workerName, u"Ana"_s);
    EXPECT_EQ(stored.shifts[1].workerName, u"Ivo Berisha"_s);
    EXPECT_EQ(stored.shifts[1].note, u"n-"_s + shifts[2].id) << "other fields unchanged";
    EXPECT_EQ(stored.shifts[1].breakMinutes, 45);
    // The fake store notes the mail flag of each save; a new row passes true.
    EXPECT_EQ(entries->notifies, QList<bool>{true});
    // One call with both names, trimmed and in the order of the shifts.
    EXPECT_EQ(employees->ensured, (QList<QStringList>{{u"Ana"_s, u"Ivo Berisha"_s}}));

    EXPECT_EQ(e.state().siteName, u"Hofgasse 3, Graz"_s) << "the draft takes the stored site and row";
    EXPECT_EQ(e.state().entry.siteId, site.id);
    EXPECT_TRUE(e.state().entry.updatedAt.has_value());
}

TEST_F(EntryEditorState, TheSameNameInOtherLetterCaseJoinsTheMonthsSite) {
    makeContainer(userWithRole(UserRole::worker));
    const int sitesBefore = int(allSites().size());
    EntryEditor& e = editor(thisMonth());
    // The capital Ë makes sure that letters outside ASCII are matched without regard to case too.
    e.setSiteName(u" rruga agim ramadani 15, PRISHTINË "_s);
    const Site site = save(e);
    EXPECT_EQ(site.id, firstSite);
    EXPECT_EQ(allSites().size(), sitesBefore) << "no second site";
    EXPECT_EQ(allRows().last().siteId, firstSite);
    EXPECT_TRUE(employees->ensured.isEmpty()) << "a worker registers nobody";
}

TEST_F(EntryEditorState, AManagerRenamesTheSiteButNotForALetterCase) {
    struct Case {
        UserRole role;
        QString typed;
        QString stored;
    };
    // The first name is a real change and is stored. The second differs in letter case and outer
    // spaces alone, so the stored spelling stays. The third is typed by a worker, whose save
    // leaves the site's name as it is and still stores the row.
    const QList<Case> cases = {
        {UserRole::foreman, u"Rruga Agim Ramadani 17, Prishtinë"_s, u"Rruga Agim Ramadani 17, Prishtinë"_s},
        {UserRole::admin, u" RRUGA agim ramadani 15, prishtinë "_s, firstSiteName},
        {UserRole::worker, u"Somewhere else"_s, firstSiteName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        held.clear();
        container.reset();
        // Each case needs a fresh site store, since the first one renames the site the others
        // compare with. The entries store is kept, which is why its flags from all three saves are
        // checked together after the loop.
        sites = std::make_shared<LocalSitesRepository>();
        makeContainer(userWithRole(c.role));
        loadSite(firstSite);
        EntryEditor& e = editor(thisMonth(firstSite, u"entry-1"_s));
        e.setSiteName(c.typed);
        const Site site = save(e);
        EXPECT_EQ(site.id, firstSite);
        EXPECT_EQ(site.name, c.stored);
        EXPECT_EQ(allSites().first().name, c.stored) << "renamed for all its rows";
        EXPECT_EQ(allSites().first().id, firstSite);
    }
    EXPECT_EQ(entries->notifies, (QList<bool>{false, false, false})) << "an edited row asks for no mail";
}

TEST_F(EntryEditorState, ARenameOntoAnotherSiteOfTheMonthIsRefusedAndNothingIsStored) {
    makeContainer(userWithRole(UserRole::foreman));
    loadSite(firstSite);
    const QString secondName = allSites()[1].name;
    EntryEditor& e = editor(thisMonth(firstSite, u"entry-1"_s));
    // Lower case and outer spaces show that the clash is looked for with the same loose comparison
    // that finds a site.
    e.setSiteName(u" "_s + secondName.toLower() + u" "_s);
    // A second change in the draft makes it visible whether the row was written: the refusal has
    // to come before both the rename and the row.
    e.setDescription(u"geändert"_s);
    EXPECT_THROW(save(e), SiteNameTakenError);
    EXPECT_EQ(allSites()[0].name, firstSiteName) << "not renamed";
    EXPECT_EQ(allSites()[1].name, secondName);
    EXPECT_TRUE(entries->notifies.isEmpty()) << "the row is not stored";
    EXPECT_NE(allRows()[0].description, u"geändert"_s);
}

TEST_F(EntryEditorState, AnEntryThatIsNotLoadedIsNotFoundAndNeverSaved) {
    makeContainer(userWithRole(UserRole::foreman));
    loadSite(firstSite);
    const qsizetype rowsBefore = allRows().size();
    EntryEditor& e = editor(thisMonth(firstSite, u"gone"_s));
    EXPECT_FALSE(e.found());
    // Saving must not fall back to creating a new row under the missing id.
    EXPECT_THROW(save(e), std::logic_error);
    EXPECT_EQ(allRows().size(), rowsBefore);
    EXPECT_TRUE(entries->notifies.isEmpty());
}

TEST_F(EntryEditorState, AFailedSaveKeepsTheDraftAndTheNewRowMailIsAskedOnce) {
    makeContainer(userWithRole(UserRole::foreman));
    EntryEditor& e = editor(thisMonth());
    e.setSiteName(u"Hofgasse 3"_s);
    const EntryDraft typed = e.state();

    // The store fails: nothing of the row is stored, the site stays.
    entries->failSaves = 1;
    EXPECT_THROW(save(e), std::runtime_error);
    EXPECT_EQ(e.state().siteName, u"Hofgasse 3"_s);
    EXPECT_EQ(e.state().entry.siteId, u""_s) << "the draft is as before the save";
    // Counted after the failed try, so it includes the site that try has made.
    const int sitesAfterFirst = int(allSites().size());

    // The row is stored but registering the names fails.
    employees->failNames = 1;
    EXPECT_THROW(save(e), std::runtime_error);
    EXPECT_EQ(allSites().size(), sitesAfterFirst) << "the site made by the first try is found by name";
    // Two tries but one flag: the save that failed in the store did not use up the mail, and this
    // second one asked for it.
    EXPECT_EQ(entries->notifies, QList<bool>{true});

    // Saving again stores the same row without a second mail.
    const Site site = save(e);
    EXPECT_EQ(entries->notifies, (QList<bool>{true, false}));
    int stored = 0;
    // Counts by the id the draft had before the first try. A save that made a new id each time
    // would leave this at one but add a row, and the last row's site is checked for that reason
    // too.
    for (const WorkEntry& row : allRows()) stored += row.id == typed.entry.id ? 1 : 0;
    EXPECT_EQ(stored, 1) << "one row under its id";
    EXPECT_EQ(allRows().last().siteId, site.id);
}

}  // namespace
}  // namespace entry_editor_test

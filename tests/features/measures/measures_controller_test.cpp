/*
 * Exercises the measure editor and the delete controller inside a provider container whose
 * settings, sign-in and measures store are replaced by local ones. A test listens to the editor
 * provider for a key, changes the sheet through the notifier and reads the working copy back
 * through the same key. Tests that edit a stored sheet load the sheet list first, since the editor
 * takes its copy from there. Writes end in a store that can be told to refuse, which shows what
 * the editor and the controller keep or report after a failure.
 */
#include "features/measures/presentation/measures_controller.h"

#include "core/preferences/providers.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/measures/data/providers.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "features/measures/data/local_measures_repository.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <limits>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::waitUntil;

namespace measures_controller_test {
namespace {

// The in-memory store; writes fail on demand.
class Store final : public MeasuresRepository {
public:
    async::Stream<QList<MeasureSheet>> watchSheetsForMonth(int y, int m) override { return inner.watchSheetsForMonth(y, m); }
    async::Stream<QList<MeasureSheet>> watchAll() override { return inner.watchAll(); }
    // The refusal comes before anything is recorded or passed on, so a failed save leaves the
    // inner store unchanged. As this is a coroutine, the exception reaches the caller when the
    // task is awaited.
    QCoro::Task<MeasureSheet> save(MeasureSheet sheet) override {
        if (fail) throw std::runtime_error("refused");
        // Recorded before the move on the next line empties the parameter.
        saved << sheet;
        return inner.save(std::move(sheet));
    }
    QCoro::Task<MeasureSheet> saveEdited(MeasureSheet sheet, MeasureSheet loaded) override {
        if (fail) throw std::runtime_error("refused");
        saved << sheet;
        return inner.saveEdited(std::move(sheet), std::move(loaded));
    }
    QCoro::Task<void> remove(QString id) override {
        if (fail) throw std::runtime_error("refused");
        return inner.remove(std::move(id));
    }
    void dispose() override { inner.dispose(); }

    // The date decides the month of the demo sheet, which is why the tests look for "sheet-1"
    // under year 2026 and month 12.
    LocalMeasuresRepository inner{QDate(2026, 12, 17)};
    QList<MeasureSheet> saved;
    // Applies to save, saveEdited and remove until it is reset; the watch methods keep working.
    bool fail = false;
};

class MeasureEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file in the temporary directory keeps the tests away from the settings of the user who
        // runs them.
        prefs = std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat);
        // Nobody is signed in: new sheets are signed with this machine's name, trimmed.
        prefs->setValue(u"identity_name"_s, u"  Ardit  "_s);
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // A pause that finishes at once, so the sign-in repository never makes a test wait.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          measuresRepositoryProvider.overrideWithValue(std::static_pointer_cast<MeasuresRepository>(store))}});
    }
    void TearDown() override {
        // Subscriptions go before the container they listen to, and the container before the
        // repository it was given. Draining comes last, so that queued work runs while the
        // fixture's members still exist.
        subs.clear();
        c.reset();
        auth->dispose();
        testing_support::drainEvents();
    }

    // Watches the sheet list until it has a value, as the editor screen does.
    void loadList() {
        // Held in subs so that the list stays watched for the rest of the test. A failed ASSERT
        // below leaves only this helper, not the test that called it.
        subs.push_back(c->listen(allSheetsProvider, [](const auto&) {}, true));
        ASSERT_TRUE(waitUntil([&] { return c->read(allSheetsProvider).hasValue(); }));
    }
    // Listens before reading the notifier, which keeps the working copy alive between calls. The
    // container owns the returned editor, so the reference must not outlive it.
    MeasureEditor& open(MeasureEditorKey key) {
        subs.push_back(c->listen(measureEditorProvider(key), [](const MeasureSheet&) {}, true));
        return c->read(measureEditorProvider(key).notifier());
    }
    MeasureSheet copyOf(const MeasureEditorKey& key) { return c->read(measureEditorProvider(key)); }

    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<LocalAuthRepository> auth;
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> subs;
};

TEST_F(MeasureEditorTest, ANewSheetHasOneBlankSurfaceAndTheAuthor) {
    const MeasureEditorKey key{.year = 2026, .month = 11};
    open(key);
    const MeasureSheet sheet = copyOf(key);
    // The id is given on opening, before any save, and saving keeps it.
    EXPECT_EQ(sheet.id.size(), 36);
    EXPECT_EQ(sheet.year, 2026);
    EXPECT_EQ(sheet.month, 11);
    EXPECT_TRUE(sheet.name.isEmpty());
    ASSERT_EQ(sheet.items.size(), 1);
    EXPECT_EQ(sheet.items[0].lengthM, 0);
    EXPECT_EQ(sheet.items[0].firstDimension, MeasureDimension::length);
    EXPECT_EQ(sheet.items[0].secondDimension, MeasureDimension::height);
    EXPECT_EQ(sheet.authorName, u"Ardit"_s);
    // Equal keys share the working copy.
    EXPECT_EQ(&open(key), &open(MeasureEditorKey{.year = 2026, .month = 11}));
}

TEST_F(MeasureEditorTest, AStoredSheetIsEditedAsItIsAndAnUnknownIdBecomesANewSheet) {
    loadList();
    const MeasureEditorKey demo{.year = 2026, .month = 12, .sheetId = u"sheet-1"_s};
    open(demo);
    EXPECT_EQ(copyOf(demo).id, u"sheet-1"_s);
    EXPECT_EQ(copyOf(demo).totalArea(), 172.0);
    EXPECT_EQ(copyOf(demo).authorName, u"Admin"_s);

    const MeasureEditorKey gone{.year = 2026, .month = 12, .sheetId = u"nope"_s};
    open(gone);
    EXPECT_NE(copyOf(gone).id, u"nope"_s);
    EXPECT_EQ(copyOf(gone).items.size(), 1);

    // Later changes of the stored list do not reach the working copy.
    await(store->inner.remove(u"sheet-1"_s));
    // Lets the removal travel through the watched list first; otherwise the check below could pass
    // merely because the change was still queued.
    testing_support::drainEvents();
    EXPECT_EQ(copyOf(demo).id, u"sheet-1"_s);
}

TEST_F(MeasureEditorTest, EditsReplaceTheWorkingCopy) {
    loadList();
    const MeasureEditorKey key{.year = 2026, .month = 12, .sheetId = u"sheet-1"_s};
    MeasureEditor& e = open(key);
    // The editor keeps the spaces as typed.
    EXPECT_EQ(e.setName(u" Haus A "_s).name, u" Haus A "_s);
    EXPECT_EQ(e.setDescription(u"Putz"_s).description, u"Putz"_s);
    const MeasureSheet added = e.addItem();
    ASSERT_EQ(added.items.size(), 3);
    const MeasureItem third = added.items[2];
    EXPECT_EQ(third.label, u""_s);
    EXPECT_EQ(third.areaM2(), 0.0);

    // The surface is found by its id. 2 by 3 gives 6, and the demo sheet's 172 becomes 178.
    const MeasureSheet updated = e.updateItem(third.copyWith({.lengthM = 2, .heightM = 3}));
    EXPECT_EQ(updated.items[2].areaM2(), 6.0);
    EXPECT_EQ(updated.totalArea(), 178.0);
    // An unknown id changes nothing. The next removal leaves 2 of 3 surfaces, so nothing was
    // appended either.
    EXPECT_EQ(e.updateItem(MeasureItem{.id = u"unknown"_s, .lengthM = 9}).totalArea(), 178.0);
    EXPECT_EQ(e.removeItem(u"item-1"_s).items.size(), 2);
    EXPECT_EQ(copyOf(key).items[0].id, u"item-2"_s);

    const Attachment a{.id = u"a"_s, .bytes = QByteArray("jpeg")};
    const Attachment b{.id = u"b"_s, .bytes = QByteArray("jpeg")};
    EXPECT_EQ(e.addPhotos({a, b}).photos.size(), 2);
    // The new version keeps the id "b", by which updatePhoto finds the photo to replace; photo "a"
    // stays without lines.
    const MeasurePhoto lined = copyOf(key).photos[1].copyWith(b.copyWith({.caption = u"Nord"_s}),
                                                               QList<MeasureLine>{MeasureLine{.id = u"l"_s}});
    const MeasureSheet withLines = e.updatePhoto(lined);
    EXPECT_EQ(withLines.photos[1].lines.size(), 1);
    EXPECT_EQ(withLines.photos[1].attachment.caption, u"Nord"_s);
    EXPECT_EQ(withLines.photos[0].lines.size(), 0);
    EXPECT_EQ(e.removePhoto(u"a"_s).photos.size(), 1);
    EXPECT_EQ(copyOf(key).photos[0].id(), u"b"_s);

    // The last surface can go too.
    e.removeItem(u"item-2"_s);
    EXPECT_EQ(e.removeItem(third.id).items.size(), 0);
}

TEST_F(MeasureEditorTest, SaveDropsEmptySurfacesAndKeepsTheCopyOnFailure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A surface is kept for a label that is more than spaces or for one usable side. "second" has
    // a height of 2 and no length, so its area is 0, yet it stays. A side that is not a number
    // does not count.
    const QList<MeasureItem> items{
        MeasureItem{.id = u"blank"_s},
        MeasureItem{.id = u"spaces"_s, .label = u"   "_s},
        MeasureItem{.id = u"labelled"_s, .label = u"Nord"_s},
        MeasureItem{.id = u"second"_s, .heightM = 2},
        MeasureItem{.id = u"nan"_s, .lengthM = nan},
        MeasureItem{.id = u"first"_s, .lengthM = 0.5},
    };
    QStringList kept;
    for (const MeasureItem& i : itemsWorthKeeping(items)) kept << i.id;
    EXPECT_EQ(kept, (QStringList{u"labelled"_s, u"second"_s, u"first"_s}));

    const MeasureEditorKey key{.year = 2026, .month = 12};
    MeasureEditor& e = open(key);
    const QString id = copyOf(key).id;
    // Saved at once: an empty name and no surfaces.
    const MeasureSheet saved = await(e.save());
    EXPECT_EQ(saved.id, id);
    EXPECT_TRUE(saved.items.isEmpty());
    EXPECT_EQ(saved.totalArea(), 0.0);
    // A successful save also replaces the working copy, so the blank surface it opened with is
    // gone here too.
    EXPECT_TRUE(copyOf(key).items.isEmpty());

    e.setName(u"Haus B"_s);
    // This blank surface would be dropped by a successful save, so finding it afterwards shows
    // that the filtered list was not taken over.
    e.addItem();
    store->fail = true;
    EXPECT_THROW(await(e.save()), std::runtime_error);
    EXPECT_EQ(copyOf(key).name, u"Haus B"_s);
    EXPECT_EQ(copyOf(key).items.size(), 1) << "the working copy is as it was before the save";
}

TEST_F(MeasureEditorTest, DeleteIsGuarded) {
    loadList();
    // remove reports failure by returning false and putting an error in the provider's state, so
    // callers need no try block.
    auto& controller = c->read(measuresControllerProvider.notifier());
    subs.push_back(c->listen(measuresControllerProvider, [](const auto&) {}, true));
    EXPECT_TRUE(await(controller.remove(u"sheet-1"_s)));
    EXPECT_FALSE(await(controller.remove(u"sheet-1"_s))) << "a delete that deletes nothing fails";
    EXPECT_FALSE(await(controller.remove(u"no-such-sheet"_s)));
    EXPECT_TRUE(c->read(measuresControllerProvider).hasError());
    // From here the store throws; the exception must end in the controller as false plus an error
    // state.
    store->fail = true;
    EXPECT_FALSE(await(controller.remove(u"sheet-x"_s)));
    EXPECT_TRUE(c->read(measuresControllerProvider).hasError());
}

}  // namespace
}  // namespace measures_controller_test

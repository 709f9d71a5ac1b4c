/*
 * Checks the guard against saving over a record that changed after it was loaded. The first tests
 * compare stored forms directly: the loaded JSON against the current one, and photos by their
 * stored fields. The others run the coroutine that asks the user, find its dialog under a parent
 * widget, press a button and read the decision. An unchanged record gives the decision to save
 * with no dialog; otherwise the coroutine stays suspended until the dialog is answered or closed.
 */
#include "core/widgets/stored_version_check.h"

#include "core/theme/app_theme.h"
#include "support/await.h"
#include "support/stored_version_dialog.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace stored_version_check_test {
namespace {

using namespace Qt::StringLiterals;

// The form as it was when loaded, the baseline for the tests below. They change copies of it, so a
// single field differs at a time.
const QJsonObject loadedForm{{u"id"_s, u"r1"_s}, {u"title"_s, u"Farbe"_s}, {u"gross"_s, 184.9}};

TEST(StoredVersionCheck, TellsAChangedOrDeletedRecordFromTheOneLoaded) {
    const StoredVersionCheck check(loadedForm);
    EXPECT_FALSE(check.isNew());
    // The same data again, its keys given in another order: no change.
    const QJsonObject again{{u"gross"_s, 184.9}, {u"title"_s, u"Farbe"_s}, {u"id"_s, u"r1"_s}};
    EXPECT_EQ(check.driftTo(again), StoredVersionCheck::Drift::none);
    QJsonObject changed = loadedForm;
    changed.insert(u"gross"_s, 190);
    EXPECT_EQ(check.driftTo(changed), StoredVersionCheck::Drift::changed);
    QJsonObject added = loadedForm;
    // A new key counts as a change even though its text is empty: a missing field and an empty one
    // are not the same.
    added.insert(u"note"_s, u""_s);
    EXPECT_EQ(check.driftTo(added), StoredVersionCheck::Drift::changed);
    // No current form means that the record is gone from the store.
    EXPECT_EQ(check.driftTo(std::nullopt), StoredVersionCheck::Drift::deleted);

    // Built without a loaded form, the check stands for a new record. It has nothing to drift
    // from, so neither a missing record nor an existing one is reported.
    const StoredVersionCheck fresh;
    EXPECT_TRUE(fresh.isNew());
    EXPECT_EQ(fresh.driftTo(std::nullopt), StoredVersionCheck::Drift::none);
    EXPECT_EQ(fresh.driftTo(changed), StoredVersionCheck::Drift::none);
}

TEST(StoredVersionCheck, PhotosCompareByWhatIsStoredNotByTheirLinksOrBytes) {
    const Attachment stored{.id = u"p1"_s, .capturedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
                            .storagePath = u"r1/p1.jpg"_s, .url = u"https://x/sign?token=1"_s};
    Attachment refetched = stored;
    // A fresh link and the downloaded bytes differ from one fetch to the next without any edit. If
    // they counted, an untouched record would bring up the question.
    refetched.url = u"https://x/sign?token=2"_s;
    refetched.bytes = QByteArray("jpeg");
    EXPECT_EQ(storedPhotosForm({stored}), storedPhotosForm({refetched}));
    // A caption is part of what is stored, so editing it must show. So must removing the photo,
    // below.
    EXPECT_NE(storedPhotosForm({stored}), storedPhotosForm({stored.copyWith({.caption = u"Nord"_s})}));
    EXPECT_NE(storedPhotosForm({stored}), storedPhotosForm({}));
}

class StoredVersionQuestion : public ::testing::Test {
protected:
    // The theme is applied before any widget exists, and the parent is visible, as the dialog
    // opens on top of it.
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        parent = std::make_unique<QWidget>();
        parent->resize(800, 600);
        parent->show();
    }
    // Starts the check of a record whose stored form is `current` and
    // presses `button` on its question (none: expects no question).
    std::optional<SaveDecision> decide(const AppL10n& l10n, std::optional<QJsonObject> current,
                                       const QString& button = {}) {
        std::optional<SaveDecision> out;
        // The texts and the current form are taken by value, so the coroutine's frame owns them
        // while the question is open. The answer goes out by reference.
        auto run = [](QWidget* p, AppL10n l, std::optional<QJsonObject> c,
                      std::optional<SaveDecision>& answer) -> QCoro::Task<void> {
            auto checking = checkStoredVersion(p, l, StoredVersionCheck(loadedForm), c);
            answer = co_await std::move(checking);
        };
        auto task = run(parent.get(), l10n, std::move(current), out);
        // With no button given, nobody answers. Should a question appear after all, the wait below
        // runs out and the empty result fails the caller's comparison.
        if (!button.isEmpty()) {
            EXPECT_TRUE(testing_support::answerStoredVersion(parent.get(), button));
        }
        (void)QTest::qWaitFor([&] { return out.has_value(); }, 2000);
        return out;
    }
    // Gathers the texts and button labels of the open dialog, or returns an empty list if none is
    // open.
    QStringList texts() const {
        QStringList out;
        if (auto* dialog = testing_support::storedVersionDialog(parent.get())) {
            for (auto* t : dialog->findChildren<ui::Text*>()) out << t->sourceText();
            for (auto* b : dialog->findChildren<QPushButton*>()) out << b->text();
        }
        return out;
    }
    // Owns the dialogs opened on it and is created anew for each test.
    std::unique_ptr<QWidget> parent;
};

TEST_F(StoredVersionQuestion, AnUnchangedRecordIsSavedWithoutAQuestion) {
    EXPECT_EQ(decide(AppL10nDe(), loadedForm), SaveDecision::save);
    EXPECT_EQ(testing_support::storedVersionDialog(parent.get()), nullptr);
}

TEST_F(StoredVersionQuestion, AChangedRecordIsReloadedOverwrittenOrLeftAsTheUserSays) {
    QJsonObject changed = loadedForm;
    // One changed field is enough for the question. The three runs below share the parent, so each
    // answer has to close its dialog before the next run looks for one.
    changed.insert(u"title"_s, u"Lack"_s);
    EXPECT_EQ(decide(AppL10nDe(), changed, u"storedVersionReload"_s), SaveDecision::reload);
    EXPECT_EQ(decide(AppL10nDe(), changed, u"storedVersionOverwrite"_s), SaveDecision::save);
    EXPECT_EQ(decide(AppL10nDe(), changed, u"storedVersionCancel"_s), SaveDecision::cancel);
}

TEST_F(StoredVersionQuestion, ADeletedRecordCanOnlyBeStoredAgainOrLeft) {
    // Run by hand instead of through decide(), because the open dialog has to be inspected before
    // it is answered.
    std::optional<SaveDecision> out;
    auto run = [](QWidget* p, std::optional<SaveDecision>& answer) -> QCoro::Task<void> {
        auto checking = checkStoredVersion(p, AppL10nEn(), StoredVersionCheck(loadedForm), std::nullopt);
        answer = co_await std::move(checking);
    };
    auto task = run(parent.get(), out);
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::storedVersionDialog(parent.get()) != nullptr; }));
    auto* dialog = testing_support::storedVersionDialog(parent.get());
    // There is nothing left to load, so the reload button is not merely disabled but absent.
    EXPECT_EQ(dialog->findChild<QPushButton*>(u"storedVersionReload"_s), nullptr);
    EXPECT_TRUE(texts().contains(u"Deleted meanwhile"_s));
    EXPECT_TRUE(texts().contains(u"Save anyway"_s));
    // The button has the same object name as in the changed case, although its text now reads
    // "Save anyway". Pressing it gives the plain save decision.
    dialog->findChild<QPushButton*>(u"storedVersionOverwrite"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 2000));
    EXPECT_EQ(out, SaveDecision::save);
}

TEST_F(StoredVersionQuestion, AsksInTheUsersLanguageWithTheAppsOwnButtonTexts) {
    QJsonObject changed = loadedForm;
    changed.insert(u"title"_s, u"Lack"_s);
    // The expected texts are the title and the three buttons. Other texts in the dialog do not
    // matter, since each is only looked up in the list.
    const struct {
        AppL10n l10n;
        QStringList expected;
    } cases[] = {
        {AppL10nDe(), {u"Inzwischen geändert"_s, u"Abbrechen"_s, u"Neu laden"_s, u"Überschreiben"_s}},
        {AppL10nEn(), {u"Changed meanwhile"_s, u"Cancel"_s, u"Reload"_s, u"Overwrite"_s}},
        {AppL10nSq(), {u"Ndryshuar ndërkohë"_s, u"Anulo"_s, u"Ringarko"_s, u"Mbishkruaj"_s}},
    };
    for (const auto& c : cases) {
        std::optional<SaveDecision> out;
        auto run = [](QWidget* p, AppL10n l, QJsonObject form, std::optional<SaveDecision>& answer) -> QCoro::Task<void> {
            auto checking = checkStoredVersion(p, l, StoredVersionCheck(loadedForm), form);
            answer = co_await std::move(checking);
        };
        auto task = run(parent.get(), c.l10n, changed, out);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::storedVersionDialog(parent.get()) != nullptr; }));
        // Read while the question is still open; after the reject below the list would be empty.
        const QStringList shown = texts();
        for (const QString& text : c.expected) EXPECT_TRUE(shown.contains(text)) << text.toStdString();

        // Pictures of the dialog are saved only when this variable names a folder, which is
        // created if needed. In an ordinary run the block is skipped.
        const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            for (auto brightness : {ui::Brightness::light, ui::Brightness::dark}) {
                // The theme changes under a dialog that is already open. The short wait lets it
                // restyle before its size is adjusted and it is grabbed.
                ui::Theme::apply(AppTheme::forBrightness(brightness));
                QTest::qWait(20);
                auto* dialog = testing_support::storedVersionDialog(parent.get());
                dialog->adjustSize();
                const QString name = u"stored-version-"_s + c.l10n.localeName() +
                                     (brightness == ui::Brightness::light ? u"-light.png"_s : u"-dark.png"_s);
                EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(name)));
            }
            // Back to the theme from SetUp, so the next language starts from the same state.
            ui::Theme::apply(AppTheme::light());
        }
        // Closing without pressing a button must count as a cancel. Waiting for that answer also
        // ends this round's coroutine before the next language opens its own dialog.
        testing_support::storedVersionDialog(parent.get())->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 2000));
        EXPECT_EQ(out, SaveDecision::cancel) << "closing the question stores nothing";
    }
}

}  // namespace
}  // namespace stored_version_check_test

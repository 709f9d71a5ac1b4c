/*
 * Checks how language, theme, guide flag and identity are read from a settings file, changed
 * through their controllers and found again after a restart. The providers read the file when they
 * are first used and then keep their value, so a test that changes the file has to build a new
 * container or let the provider be disposed. Setting a value changes the state first and then
 * saves it, so a failed save throws but leaves the new value in place.
 */
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "support/await.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A preference store in a temporary INI file; `restart()` opens the same
// file in a fresh store and container, as the next start of the app would.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        restart();
    }

    QString path() const { return dir_.filePath(u"prefs.ini"_s); }

    void restart() {
        // The container goes first, since its providers work on the store that is replaced next.
        container_.reset();
        store_ = std::make_shared<QSettings>(path(), QSettings::IniFormat);
        container_ = makeContainer(store_);
    }

    // Takes the store as an argument so that a test can also build a container over a store that
    // cannot save.
    static std::unique_ptr<state::ProviderContainer> makeContainer(std::shared_ptr<QSettings> store) {
        return std::make_unique<state::ProviderContainer>(
            state::ContainerOptions{.overrides = {sharedPreferencesProvider.overrideWithValue(store)}});
    }

    // Writes through a separate settings object and syncs it to disk, then restarts, because the
    // running container would keep values it has already read. References to the old container are
    // invalid afterwards.
    void store(const QString& key, const QVariant& value) {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        restart();
    }

    // Declared first and so destroyed last: the folder is removed only after the container and the
    // store that use its file are gone.
    QTemporaryDir dir_;
    std::shared_ptr<QSettings> store_;
    std::unique_ptr<state::ProviderContainer> container_;
};

}  // namespace

TEST_F(PreferencesTest, FirstStartHasTheFallbacks) {
    auto& c = *container_;
    EXPECT_EQ(c.read(localeControllerProvider).language(), QLocale::German);
    EXPECT_EQ(c.read(appL10nProvider).localeName(), u"de"_s);
    EXPECT_EQ(c.read(themeModeControllerProvider), ThemeMode::light);
    EXPECT_FALSE(c.read(guideDismissedProvider));
    EXPECT_EQ(c.read(deviceIdentityControllerProvider), DeviceIdentity{u""_s});
    // The service reports that nothing is stored; the German fallback above comes from the
    // controller. This keeps "not chosen" distinct from "chose German".
    EXPECT_FALSE(c.read(preferencesServiceProvider)->readLocale().has_value());
}

TEST_F(PreferencesTest, StoredThemeModeIsReadByExactName) {
    // Names must match exactly: a capital letter, a leading space, an unknown word and an empty
    // text each give light.
    const struct {
        QString stored;
        ThemeMode expected;
    } cases[] = {
        {u"dark"_s, ThemeMode::dark},     {u"system"_s, ThemeMode::system}, {u"light"_s, ThemeMode::light},
        {u"Dark"_s, ThemeMode::light},    {u"blue"_s, ThemeMode::light},    {u""_s, ThemeMode::light},
        {u" dark"_s, ThemeMode::light},
    };
    for (const auto& c : cases) {
        store(u"theme_mode"_s, c.stored);
        EXPECT_EQ(container_->read(themeModeControllerProvider), c.expected) << c.stored.toStdString();
    }
}

TEST_F(PreferencesTest, StoredLocaleOutsideTheThreeLanguagesStartsGerman) {
    // An unsupported or empty code starts in German, and the controller and the texts must agree
    // on it.
    const struct {
        QString stored;
        QString localeName;
    } cases[] = {
        {u"sq"_s, u"sq"_s}, {u"en"_s, u"en"_s}, {u"de"_s, u"de"_s},
        {u"fr"_s, u"de"_s}, {u"xx"_s, u"de"_s}, {u""_s, u"de"_s},
    };
    for (const auto& c : cases) {
        store(u"locale"_s, c.stored);
        const QLocale state = container_->read(localeControllerProvider);
        EXPECT_EQ(languageCode(state), c.localeName) << c.stored.toStdString();
        EXPECT_EQ(container_->read(appL10nProvider).localeName(), c.localeName) << c.stored.toStdString();
    }
}

TEST_F(PreferencesTest, GuideFlagAndIdentityAreRead) {
    store(u"guide_dismissed"_s, true);
    EXPECT_TRUE(container_->read(guideDismissedProvider));
    store(u"guide_dismissed"_s, false);
    EXPECT_FALSE(container_->read(guideDismissedProvider));
    // A plain QVariant conversion would turn this text into true, as it does for texts other than
    // "0", "false" and the empty one. Here it must count as not dismissed.
    store(u"guide_dismissed"_s, u"maybe"_s);
    EXPECT_FALSE(container_->read(guideDismissedProvider));
    store(u"identity_name"_s, u"Werkstatt Süd"_s);
    EXPECT_EQ(container_->read(deviceIdentityControllerProvider).name, u"Werkstatt Süd"_s);
}

TEST_F(PreferencesTest, ChoicesSurviveARestart) {
    auto& c = *container_;
    QList<QLocale> locales;
    // Without the argument for an immediate call, the listener hears only of changes, so the first
    // entry is the Albanian choice.
    auto sub = c.listen(localeControllerProvider, [&](const QLocale& l) { locales << l; });

    // Waits until the save has finished, so the file can be read back further down.
    testing_support::await(c.read(localeControllerProvider.notifier()).set(QLocale(QLocale::Albanian)));
    testing_support::await(c.read(themeModeControllerProvider.notifier()).set(ThemeMode::dark));
    testing_support::await(c.read(guideDismissedProvider.notifier()).set(true));
    EXPECT_EQ(c.read(appL10nProvider).localeName(), u"sq"_s);
    // Listeners are notified from the event loop, so the entry may arrive later than the awaited
    // save.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !locales.isEmpty(); }));
    EXPECT_EQ(locales.value(0).language(), QLocale::Albanian);
    sub.cancel();

    {
        // Reads the file independently of the providers to pin down the stored form: the language
        // code and the theme's name, as earlier tests put them there by hand.
        QSettings raw(path(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(u"locale"_s).toString(), u"sq"_s);
        EXPECT_EQ(raw.value(u"theme_mode"_s).toString(), u"dark"_s);
    }

    // From here on c refers to a destroyed container, so only container_ may be used.
    restart();
    EXPECT_EQ(container_->read(localeControllerProvider).language(), QLocale::Albanian);
    EXPECT_EQ(container_->read(appL10nProvider).localeName(), u"sq"_s);
    EXPECT_EQ(container_->read(themeModeControllerProvider), ThemeMode::dark);
    EXPECT_TRUE(container_->read(guideDismissedProvider));

    // A second round shows that stored choices are replaced, not just written when absent.
    testing_support::await(container_->read(localeControllerProvider.notifier()).set(QLocale(QLocale::English)));
    testing_support::await(container_->read(themeModeControllerProvider.notifier()).set(ThemeMode::system));
    restart();
    EXPECT_EQ(container_->read(appL10nProvider).localeName(), u"en"_s);
    EXPECT_EQ(container_->read(themeModeControllerProvider), ThemeMode::system);
}

TEST_F(PreferencesTest, GuideFlagIsReadAgainAfterDisposal) {
    auto& c = *container_;
    {
        // The subscription keeps the provider in use, and with it the value it read first.
        auto sub = c.listen(guideDismissedProvider, [](bool) {}, true);
        EXPECT_FALSE(c.read(guideDismissedProvider));
        QSettings other(path(), QSettings::IniFormat);
        other.setValue(u"guide_dismissed"_s, true);
        other.sync();
        store_->sync();  // picks up the other writer
        EXPECT_FALSE(c.read(guideDismissedProvider)) << "read once while in use";
    }
    // Disposal follows some time after the last listener has gone, so the test waits for it.
    // Reading earlier could still give the old value.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !c.exists(guideDismissedProvider); }));
    // Same container and same store: the provider is built anew and now reads the true written
    // above.
    EXPECT_TRUE(c.read(guideDismissedProvider));
}

TEST_F(PreferencesTest, AFailedSaveThrowsAndKeepsTheNewState) {
    // The store's file cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"taken.ini"_s));
    // Creating the store on a folder's path does not fail; the error appears only when a
    // controller saves.
    auto broken = std::make_shared<QSettings>(dir_.filePath(u"taken.ini"_s), QSettings::IniFormat);
    auto c = makeContainer(broken);

    EXPECT_THROW(testing_support::await(c->read(localeControllerProvider.notifier()).set(QLocale(QLocale::English))),
                 std::runtime_error);
    // The choice holds for the running session, and the texts follow it, even though it was not
    // stored.
    EXPECT_EQ(c->read(localeControllerProvider).language(), QLocale::English);
    EXPECT_EQ(c->read(appL10nProvider).localeName(), u"en"_s);

    EXPECT_THROW(testing_support::await(c->read(themeModeControllerProvider.notifier()).set(ThemeMode::dark)), std::runtime_error);
    EXPECT_EQ(c->read(themeModeControllerProvider), ThemeMode::dark);

    EXPECT_THROW(testing_support::await(c->read(guideDismissedProvider.notifier()).set(true)), std::runtime_error);
    EXPECT_TRUE(c->read(guideDismissedProvider));
}

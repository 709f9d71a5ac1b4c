/*
 * Checks that texts, plural forms and placeholders come out right for German, English and
 * Albanian, and that the current language reaches listeners and widgets. The first tests call the
 * text functions and the locale lookup directly. The provider tests build a container over an
 * empty temporary settings file, change the language through localeControllerProvider and follow
 * it to appL10nProvider. There, a read sees the new language at once, while listeners are told
 * later from the event loop.
 */
#include "core/l10n/app_l10n.h"
#include "core/l10n/providers.h"

#include "async/task.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

TEST(AppL10n, EachLanguagePicksItsColumnAndNamesItsLocale) {
    const struct {
        // Held by value as the common type, so the language has to travel as data in the object
        // and not through an override.
        AppL10n l10n;
        QString localeName;
        QString picked;
        QLocale::Language language;
    } cases[] = {
        {AppL10nDe(), u"de"_s, u"Gespeichert"_s, QLocale::German},
        {AppL10nEn(), u"en"_s, u"Saved"_s, QLocale::English},
        {AppL10nSq(), u"sq"_s, u"U ruajt"_s, QLocale::Albanian},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.l10n.localeName(), c.localeName);
        EXPECT_EQ(c.l10n.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s), c.picked);
        EXPECT_EQ(c.l10n.locale().language(), c.language);
    }
}

TEST(AppL10n, CountUsesTheSingularForExactlyOne) {
    const AppL10n::Forms de{u"{n} Eintrag"_s, u"{n} Einträge"_s};
    const AppL10n::Forms en{u"{n} entry"_s, u"{n} entries"_s};
    const AppL10n::Forms sq{u"{n} hyrje"_s, u"{n} hyrje të tjera"_s};
    const struct {
        // Only exactly 1 takes the singular; 0 and -1 take the plural. 1000 shows that no
        // thousands separator is inserted.
        qint64 n;
        QString de, en, sq;
    } cases[] = {
        {0, u"0 Einträge"_s, u"0 entries"_s, u"0 hyrje të tjera"_s},
        {1, u"1 Eintrag"_s, u"1 entry"_s, u"1 hyrje"_s},
        {2, u"2 Einträge"_s, u"2 entries"_s, u"2 hyrje të tjera"_s},
        {-1, u"-1 Einträge"_s, u"-1 entries"_s, u"-1 hyrje të tjera"_s},
        {1000, u"1000 Einträge"_s, u"1000 entries"_s, u"1000 hyrje të tjera"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppL10nDe().count(c.n, de, en, sq), c.de) << c.n;
        EXPECT_EQ(AppL10nEn().count(c.n, de, en, sq), c.en) << c.n;
        EXPECT_EQ(AppL10nSq().count(c.n, de, en, sq), c.sq) << c.n;
    }
    // The singular text may spell the number out, as a form without {n} is returned unchanged.
    EXPECT_EQ(AppL10n::plural(1, u"ein Foto"_s, u"{n} Fotos"_s), u"ein Foto"_s);
}

TEST(AppL10n, FillReplacesKnownPlaceholdersOnce) {
    // Inserted text is not searched again: the {n} that arrives inside the name stays, while the
    // template's own {n} becomes 3.
    EXPECT_EQ(AppL10n::fill(u"Hallo {name}, {n} neu"_s, {{u"name", u"Ana {n}"_s}, {u"n", u"3"_s}}),
              u"Hallo Ana {n}, 3 neu"_s);
    // An unknown placeholder and an unclosed brace are kept as they are instead of being removed
    // or failing.
    EXPECT_EQ(AppL10n::fill(u"{unknown} {name} {"_s, {{u"name", u"X"_s}}), u"{unknown} X {"_s);
}

TEST(AppL10n, LookupSupportsOnlyTheThreeLanguages) {
    EXPECT_EQ(lookupAppL10n(QLocale(u"de"_s)).localeName(), u"de"_s);
    // The region is ignored, so Austrian German gets the German texts.
    EXPECT_EQ(lookupAppL10n(QLocale(u"de_AT"_s)).localeName(), u"de"_s);
    EXPECT_EQ(lookupAppL10n(QLocale(u"en_GB"_s)).localeName(), u"en"_s);
    EXPECT_EQ(lookupAppL10n(QLocale(u"sq"_s)).localeName(), u"sq"_s);
    EXPECT_TRUE(isSupported(QLocale(u"sq_XK"_s)));
    EXPECT_FALSE(isSupported(QLocale(u"fr"_s)));
    // Written as a try block because the message is checked too: it must name the locale that was
    // refused.
    try {
        lookupAppL10n(QLocale(u"fr_FR"_s));
        ADD_FAILURE() << "French was looked up";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("fr_FR"), std::string::npos) << e.what();
    }
    // Unlike the lookup, resolving does not throw: an unsupported locale becomes German.
    EXPECT_EQ(resolveLocale(QLocale(u"fr"_s)).language(), QLocale::German);
    EXPECT_EQ(resolveLocale(QLocale::c()).language(), QLocale::German);
    const QList<QLocale> supported = supportedLocales();
    // The order German, Albanian, English is part of what is checked, not just the set.
    ASSERT_EQ(supported.size(), 3);
    EXPECT_EQ(languageCode(supported[0]), u"de"_s);
    EXPECT_EQ(languageCode(supported[1]), u"sq"_s);
    EXPECT_EQ(languageCode(supported[2]), u"en"_s);
}

TEST(AppL10nProvider, FollowsTheLocaleController) {
    QTemporaryDir dir;
    auto store = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    state::ProviderContainer container({.overrides = {sharedPreferencesProvider.overrideWithValue(store)}});

    QStringList seen;
    // The last argument asks for the current value right away, which gives the first entry, "de",
    // before any change.
    auto sub = container.listen(appL10nProvider, [&](const AppL10n& l10n) { seen << l10n.localeName(); }, true);
    EXPECT_EQ(seen, QStringList{u"de"_s});

    // The task is started without waiting for it. The read below already sees Albanian, so the
    // state changes before the first suspension.
    async::spawn(container.read(localeControllerProvider.notifier()).set(QLocale(QLocale::Albanian)));
    EXPECT_EQ(container.read(appL10nProvider).localeName(), u"sq"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 1000));
    EXPECT_EQ(seen, (QStringList{u"de"_s, u"sq"_s}));
}

TEST(AppL10nProvider, AWatchingWidgetIsRetextedOnALanguageChange) {
    QTemporaryDir dir;
    auto store = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    state::ProviderContainer container({.overrides = {sharedPreferencesProvider.overrideWithValue(store)}});

    QLabel label;
    {
        // Owns the subscriptions made through it, so leaving this block ends them.
        state::Watcher watcher(container);
        // The callback also runs at once with the current language, so the label has its text
        // before any change.
        watcher.watch(appL10nProvider, [&](const AppL10n& l10n) {
            label.setText(l10n.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s));
        });
        EXPECT_EQ(label.text(), u"Gespeichert"_s);

        async::spawn(container.read(localeControllerProvider.notifier()).set(QLocale(QLocale::English)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return label.text() == u"Saved"_s; }, 1000)) << label.text().toStdString();
    }
    // The watcher is gone with its owner: no more texts.
    async::spawn(container.read(localeControllerProvider.notifier()).set(QLocale(QLocale::Albanian)));
    // Gives a pending notification the chance to arrive; without it the check would pass even if
    // the watcher were still active.
    testing_support::drainEvents();
    EXPECT_EQ(label.text(), u"Saved"_s);
}

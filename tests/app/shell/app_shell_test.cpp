/*
 * Tests how the app shell derives its navigation and how it lays itself out, plus the company
 * logo's fallbacks. The navigation tests need no window: sectionsFor turns a user and the viewing
 * flag into sections, and isCurrent and bottomBarFor then work on those sections together with a
 * location. The layout test shows a real shell and crosses the width limit with a page in place.
 * The logo test walks from letter to icon to decoded image.
 */
#include "app/shell/app_shell.h"
#include "core/l10n/app_l10n.h"
#include "core/preferences/shared_preferences.h"
#include "features/auth/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/platform/data/providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Id, name and active status are the same in every case, so differences in the sections come from
// role, platform flag and viewing flag alone.
AppUser userWith(UserRole role, bool platform = false) {
    AppUser u;
    u.id = u"u1"_s;
    u.fullName = u"Ana Berisha"_s;
    u.role = role;
    u.isPlatform = platform;
    u.status = MembershipStatus::active;
    return u;
}

QStringList labels(const QList<NavSection>& sections) {
    QStringList out;
    for (const auto& s : sections)
        for (const auto& i : s.items) out << i.label;
    return out;
}

}  // namespace

TEST(AppShellTest, SectionsDependOnRoleAndPlatform) {
    const AppL10nDe de;
    struct Case {
        const char* name;
        std::optional<AppUser> user;
        bool viewing;
        QStringList expected;
    };
    // Labels are compared as an ordered list, so moving an entry fails the test just as adding one
    // does. Everyone gets these eight except the platform operator who is not viewing a firm.
    const QStringList base{"Dashboard", "Arbeitsplan", "Kalender", "m²-Rechner", "Angebote", "Rechnungen", "Belege", "Kunden"};
    const Case cases[] = {
        {"worker", userWith(UserRole::worker), false, base + QStringList{"Einstellungen"}},
        {"nobody signed in", std::nullopt, false, base + QStringList{"Einstellungen"}},
        {"foreman", userWith(UserRole::foreman), false, base + QStringList{"Mitarbeiter", "Einstellungen"}},
        {"admin", userWith(UserRole::admin), false, base + QStringList{"Mitarbeiter", "Einstellungen", "Verwaltung"}},
        {"platform operator", userWith(UserRole::admin, true), false, {"Plattform", "Einstellungen"}},
        {"operator viewing a firm", userWith(UserRole::admin, true), true,
         base + QStringList{"Mitarbeiter", "Einstellungen", "Verwaltung"}},
    };
    for (const auto& tc : cases) EXPECT_EQ(labels(AppShell::sectionsFor(de, tc.user, tc.viewing)), tc.expected) << tc.name;
}

TEST(AppShellTest, CurrentEntryAndBottomBarSelection) {
    const AppL10nDe de;
    const auto sections = AppShell::sectionsFor(de, userWith(UserRole::worker), false);
    struct Case {
        QString location;
        QStringList current;
        int selected;  // 3 = the More entry
    };
    // A nested path marks its parent entry: "/plan/site/s1" selects "Arbeitsplan", index 1.
    // "/calendar" is an entry that sits behind More, so the selection is 3, one past the three bar
    // items. "/company" belongs to no entry: nothing is current, yet the bar still selects 0.
    const Case cases[] = {
        {"/", {"Dashboard"}, 0},
        {"/plan/site/s1", {"Arbeitsplan"}, 1},
        {"/invoices/i1", {"Rechnungen"}, 2},
        {"/calendar", {"Kalender"}, 3},
        {"/company", {}, 0},
    };
    for (const auto& tc : cases) {
        QStringList current;
        for (const auto& s : sections)
            for (const auto& i : s.items)
                if (AppShell::isCurrent(i, tc.location)) current << i.label;
        EXPECT_EQ(current, tc.current) << tc.location.toStdString();
        const auto bar = AppShell::bottomBarFor(sections, tc.location);
        EXPECT_EQ(bar.selected, tc.selected) << tc.location.toStdString();
    }
    const auto bar = AppShell::bottomBarFor(sections, "/");
    QStringList barLabels;
    for (const auto& i : bar.items) barLabels << i.label;
    EXPECT_EQ(barLabels, (QStringList{"Dashboard", "Arbeitsplan", "Rechnungen"}));
    EXPECT_TRUE(bar.hasMore);
    EXPECT_EQ(labels(bar.more), (QStringList{"Kalender", "m²-Rechner", "Angebote", "Belege", "Kunden", "Einstellungen"}));

    // The operator has just two entries, which both fit in the bar, so nothing is left over for
    // More.
    const auto platform = AppShell::bottomBarFor(AppShell::sectionsFor(de, userWith(UserRole::admin, true), false), "/");
    EXPECT_EQ(platform.items.size(), 2);
    EXPECT_FALSE(platform.hasMore);
}

TEST(AppShellTest, RailFrom1080AndThePageIsKeptAcrossTheSwitch) {
    QTemporaryDir dir;
    state::ProviderContainer c({.overrides = {sharedPreferencesProvider.overrideWithValue(
                                    std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat))}});
    AppShell shell(c);
    auto* page = new QLabel(u"page"_s);
    shell.setPage(page);
    shell.setMatch({u"home"_s, u"/"_s, {}, {}, true});
    // 1080 is the first wide width and 1079 the last narrow one, so the two resizes pin the limit
    // from both sides. The shell has to be shown, since isVisible() is false for a child of a
    // hidden window.
    shell.resize(1080, 700);
    shell.show();
    testing_support::drainEvents();
    EXPECT_TRUE(shell.isWide());
    EXPECT_TRUE(shell.findChild<QWidget*>(u"rail"_s)->isVisible());
    EXPECT_FALSE(shell.findChild<QWidget*>(u"bottomBar"_s)->isVisible());
    // QPointer becomes null when the label is destroyed. Without the final isNull check, a shell
    // that deleted its page and returned null would still pass the comparison.
    QPointer<QLabel> kept = page;
    shell.resize(1079, 700);
    testing_support::drainEvents();
    EXPECT_FALSE(shell.isWide());
    EXPECT_FALSE(shell.findChild<QWidget*>(u"rail"_s)->isVisible());
    EXPECT_TRUE(shell.findChild<QWidget*>(u"bottomBar"_s)->isVisible());
    EXPECT_EQ(shell.page(), kept.data());
    EXPECT_FALSE(kept.isNull());
}

TEST(CompanyLogoTest, ShowsTheImageTheLetterOrTheIcon) {
    // The letter comes from the name without its leading spaces and in upper case: "  bau quarnet"
    // gives "B".
    CompanyLogo logo(std::nullopt, u"  bau quarnet"_s, 48);
    EXPECT_EQ(logo.letter(), "B");
    EXPECT_FALSE(logo.showsImage());
    logo.setName(u"   "_s);
    EXPECT_EQ(logo.letter(), "") << "a blank name shows the image icon";
    logo.setLogo(QByteArray());
    EXPECT_FALSE(logo.showsImage()) << "empty bytes fall back";
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    logo.setLogo(png);
    // The image appears only after its decoding has been delivered back, so the test waits instead
    // of checking right after setLogo.
    EXPECT_TRUE(testing_support::waitUntil([&] { return logo.showsImage(); })) << "decoded off the UI thread";
}

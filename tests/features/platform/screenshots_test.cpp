// Writes the platform console (also after a failed refresh), the firm
// detail, the delete dialog (also for a firm without a name) and the
// broadcast panel to PNG files in both themes, German and Albanian, at 1280
// and 600 pixels, for people to look at. Runs only when VELTRANO_GALLERY_DIR
// names a folder.
#include "features/platform/presentation/platform_console.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/platform/data/local_platform_repository.h"
#include "features/platform/data/providers.h"
#include "features/platform/presentation/broadcast_panel.h"
#include "features/platform/presentation/company_dialogs.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/controls.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace platform_screenshots_test {
namespace {

// The demo platform with one more firm and account whose long names test the
// layout, a firm detail with crew and sites, a deletion the service refuses
// and a broadcast answer of the test's choice.
class GalleryPlatform final : public PlatformRepository {
public:
    // Answers the calls that are not staged here, and keeps whatever state those calls change.
    LocalPlatformRepository demo;
    // While empty, broadcast() goes to the demo; once set, this value comes back whatever was
    // sent.
    std::optional<BroadcastResult> broadcastAnswer;
    // Read at each companies() call, so the test can make one refresh fail and the next succeed.
    bool failFirms = false;

    // The one source for the fourth firm. The listing, the extra account, the detail and the name
    // typed into the delete dialog all take their values from here, so they stay in agreement.
    static PlatformCompany longFirm() {
        return {.id = u"company-4"_s, .name = u"Sanitär- und Heizungstechnik Krasniqi-Berisha & Partner"_s,
                .isActive = true, .createdAt = QDateTime(QDate(2026, 9, 14), QTime(0, 0)),
                .industry = u"Sanitär, Heizung, Lüftung"_s, .city = u"Sankt Pölten"_s,
                .ownerFullName = u"Arben Krasniqi-Berisha"_s,
                .ownerEmailAddress = u"arben.krasniqi-berisha@sanitaer-krasniqi.demo"_s, .people = 14, .sites = 23,
                .entries = 1287, .invoices = 342};
    }

    QCoro::Task<PlatformOverview> overview() override {
        // A copy of the demo figures: the four set below are replaced, the rest stay as the demo
        // has them.
        PlatformOverview o = LocalPlatformRepository::demoOverview;
        o.companies = 4;
        o.activeCompanies = 3;
        o.people = 23;
        o.invoiced = 1284736.5;
        co_return o;
    }
    QCoro::Task<QList<PlatformCompany>> companies() override {
        // Thrown inside a coroutine, so the exception travels in the task and reaches whoever
        // awaits it, not the caller at the moment of the call.
        if (failFirms) throw std::runtime_error("Keine Verbindung zum Server");
        auto listing = demo.companies();
        QList<PlatformCompany> list = co_await std::move(listing);
        // The gallery waits for four firm rows and opens the delete dialog from the row at index
        // 3, typing this firm's name. A change to the number or order of firms has to be matched
        // there.
        list.append(longFirm());
        co_return list;
    }
    QCoro::Task<QList<PlatformPerson>> people() override {
        auto listing = demo.people();
        QList<PlatformPerson> list = co_await std::move(listing);
        list.append({.id = u"person-4"_s, .fullName = u"Arben Krasniqi-Berisha"_s,
                     .email = u"arben.krasniqi-berisha@sanitaer-krasniqi.demo"_s, .role = u"worker"_s,
                     .status = u"blocked"_s, .firmName = longFirm().name});
        co_return list;
    }
    // Ignores the id and answers with the same firm for any of them. The crew covers the uneven
    // cases: a member without a name, one without an e-mail address, members with no role given or
    // an empty one, and 0 minutes. The sites likewise run from 37 entries down to 1 and 0.
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString) override {
        const PlatformCompany f = longFirm();
        std::optional<PlatformCompanyDetail> d = PlatformCompanyDetail{
            .id = f.id, .name = f.name, .city = f.city, .industry = f.industry, .isActive = false,
            .createdAt = f.createdAt, .ownerEmailAddress = f.ownerEmailAddress, .people = f.people, .foremen = 2,
            .sites = f.sites, .entries = f.entries, .invoices = f.invoices, .minutes = 98765,
            .crew = {{.name = u"Arben Krasniqi-Berisha"_s, .email = f.ownerEmailAddress, .role = u"foreman"_s,
                      .minutes = 41250},
                     {.name = u"Mira Lang"_s, .email = u"mira.lang@sanitaer-krasniqi.demo"_s, .minutes = 30015},
                     {.name = u""_s, .email = u"noa@sanitaer-krasniqi.demo"_s, .minutes = 0},
                     {.name = u"Telo Quarnet"_s, .email = u""_s, .role = u""_s, .minutes = 27500}},
            .siteList = {{.name = u"Altbau Süd – Bäder und Steigleitungen, Haus 2"_s, .year = 2026, .month = 11,
                          .entries = 1, .minutes = 480},
                         {.name = u"Kita Lindenweg"_s, .year = 2026, .month = 10, .entries = 37, .minutes = 15630},
                         {.name = u"Bad Meyer"_s, .year = 2026, .month = 9, .entries = 0}}};
        co_return d;
    }
    QCoro::Task<std::optional<QString>> viewingCompany() override { return demo.viewingCompany(); }
    QCoro::Task<void> openCompany(QString id) override { return demo.openCompany(id); }
    QCoro::Task<void> closeCompany() override { return demo.closeCompany(); }
    QCoro::Task<void> setCompanyActive(QString id, bool active) override { return demo.setCompanyActive(id, active); }
    QCoro::Task<void> setPersonStatus(QString id, QString status) override { return demo.setPersonStatus(id, status); }
    QCoro::Task<void> deleteCompany(QString) override {
        throw std::runtime_error("Keine Berechtigung für diese Aktion (permission denied for function "
                                 "platform_delete_company)");
        // Never reached, yet needed: it makes this function a coroutine. Without it the exception
        // would leave the call itself instead of the returned task.
        co_return;
    }
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override {
        if (broadcastAnswer) {
            const BroadcastResult r = *broadcastAnswer;
            co_return r;
        }
        auto sending = demo.broadcast(audience, body, channel, subject, test);
        co_return co_await std::move(sending);
    }
};

class PlatformScreenshots : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the windows are gone before the fixture's members are
    // destroyed.
    void TearDown() override { close(); }

    // A console in `language` on a window `width` wide.
    PlatformConsole* open(QLocale::Language language, int width) {
        // Each call starts from nothing, so no dialog or text of the last language or width shows
        // up in the next pictures. The pointer returned belongs to the fixture and is good until
        // the next open() or close().
        close();
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        // One route with an empty page is enough: the pictures are taken of the console itself,
        // not of pages the router shows.
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        const AppL10n l10n = language == QLocale::German ? AppL10n(AppL10nDe()) : AppL10n(AppL10nSq());
        // The platform is shared with the fixture and outlives each container. What the test sets
        // on it, such as failFirms or broadcastAnswer, therefore carries over to the next pass
        // unless it is set back.
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {platformRepositoryProvider.overrideWithValue(std::shared_ptr<PlatformRepository>(platform)),
                          appL10nProvider.overrideWithValue(l10n), goRouterProvider.overrideWithValue(router)}});
        console = std::make_unique<PlatformConsole>(*c);
        // The narrow window is made taller: 1280 gives 1280 by 900, 600 gives 600 by 1150.
        console->resize(width, width > 900 ? 900 : 1150);
        console->show();
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one. After a timeout the console is still handed back, with the
        // test marked as failed.
        EXPECT_TRUE(waitUntil([&] { return console->firmRows().size() == 4; }));
        QTest::qWait(200);
        return console.get();
    }
    // Takes things down from the outside in: snack bars and dialogs while the console still lives,
    // then the console, then the container it was built on, then the router's view. Draining last
    // lets events that the teardown queued run before a new console is built. Calling it with
    // nothing open does no harm, which open() relies on for the first pass.
    void close() {
        if (console) {
            ui::hideSnackBars(console.get());
            for (auto* d : console->findChildren<QDialog*>()) delete d;
        }
        console.reset();
        c.reset();
        routerView.reset();
        drainEvents();
    }
    template <typename D>
    D* dialog() {
        D* d = nullptr;
        // The search is repeated at each poll and leaves its last result in d. After a timeout
        // that may be null, which is why the callers test the pointer before using it.
        EXPECT_TRUE(waitUntil([&] { return (d = console->findChild<D*>()) != nullptr && d->isVisible(); }));
        return d;
    }

    std::shared_ptr<GalleryPlatform> platform = std::make_shared<GalleryPlatform>();
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::unique_ptr<PlatformConsole> console;
};

TEST_F(PlatformScreenshots, ConsoleDialogsAndBroadcast) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // Checked before a folder or window is made, so an ordinary test run leaves no files behind.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // Applied before open() builds the console, so its widgets are created under the theme
        // they are pictured in.
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            for (const int width : {1280, 600}) {
                // Goes into each file name, as in platform-firms-dark-sq-600.png. The two themes,
                // two languages and two widths make eight passes with eight pictures each, and
                // without the tag later passes would overwrite earlier ones.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                const auto save = [&](QWidget* w, const QString& name) {
                    // The first grab delivers the resize events a window
                    // shown offscreen still holds; the widgets settle, then
                    // the second grab shows them as a user would see them.
                    w->grab();
                    QTest::qWait(100);
                    w->grab().save(dir + u"/platform-"_s + name + u"-"_s + tag + u".png"_s);
                };
                PlatformConsole* p = open(language, width);
                save(p, u"firms"_s);
                // The detail of the long-named firm.
                auto detail = showCompanyDetail(p, *c, u"company-4"_s);
                if (auto* d = dialog<CompanyDetailDialog>()) {
                    // A filled title is taken as the sign that the detail has arrived; a picture
                    // taken earlier could show the dialog still loading.
                    waitUntil([&] { return !d->title().isEmpty(); });
                    QTest::qWait(150);
                    save(d, u"detail"_s);
                    d->reject();
                }
                // Awaited only now, because the lines above, which picture and close the dialog,
                // have to run while this task is still open.
                await(std::move(detail));

                // Deleting it: the name typed, the service refusing.
                auto deleting = p->firmRows()[3]->deleteFirm();
                if (auto* d = dialog<DeleteCompanyDialog>()) {
                    d->nameField()->setText(GalleryPlatform::longFirm().name);
                    // The service throws here, and the dialog is used again below: the picture
                    // depends on a refused deletion leaving it open with the refusal in it.
                    await(d->remove());
                    QTest::qWait(150);
                    save(d, u"delete"_s);
                    d->reject();
                }
                await(std::move(deleting));

                // A firm without a name is confirmed by its id.
                PlatformCompany nameless = GalleryPlatform::longFirm();
                nameless.id = u"3f2c9a7e-51b4-4d0e-9c61-2b8e7d40a915"_s;
                // Two spaces rather than an empty text, so the picture covers a name that merely
                // looks missing.
                nameless.name = u"  "_s;
                auto deletingNameless = confirmDeleteCompany(p, *c, nameless);
                if (auto* d = dialog<DeleteCompanyDialog>()) {
                    QTest::qWait(150);
                    save(d, u"delete-nameless"_s);
                    d->reject();
                }
                await(std::move(deletingNameless));

                // A refresh that failed: said above the firms kept.
                platform->failFirms = true;
                // The flag is set before the refresh, as companies() reads it when called. The
                // firms loaded by open() are the ones that should still be seen.
                p->refresh();
                waitUntil([&] { return !p->failureText().isEmpty(); });
                QTest::qWait(150);
                save(p, u"firms-refresh-failed"_s);
                // Back to a working service, and a second refresh to clear the failure text, so
                // that neither the accounts picture nor the next pass starts with the error.
                platform->failFirms = false;
                p->refresh();
                waitUntil([&] { return p->failureText().isEmpty(); });

                QTest::mouseClick(p->tabs()->segment(1), Qt::LeftButton);
                // The demo's accounts plus the one added by people() make four.
                waitUntil([&] { return p->personRows().size() == 4; });
                QTest::qWait(150);
                save(p, u"accounts"_s);

                QTest::mouseClick(p->tabs()->segment(2), Qt::LeftButton);
                BroadcastPanel* b = p->broadcastPanel();
                // Ends the whole test, not just this pass, when there is no panel to fill in;
                // TearDown still closes the console.
                ASSERT_TRUE(b);
                b->subjectField()->setText(u"Wartung am Samstag"_s);
                b->messageField()->setPlainText(
                    u"Am Samstag ist der Dienst von 6 bis 8 Uhr nicht erreichbar.\nBitte Einträge vorher speichern."_s);
                b->audienceChoice()->setCurrentIndex(3);
                // The pass before this one left the mail error on the shared platform. Without the
                // reset, the plain broadcast picture would show that error from the second pass
                // on.
                platform->broadcastAnswer.reset();
                await(b->send(true));
                QTest::qWait(150);
                save(p, u"broadcast"_s);
                // This failure comes back as a value in the result, unlike the refused deletion,
                // which is thrown; the panel has to show it from there.
                platform->broadcastAnswer = BroadcastResult{.error = u"mail_not_configured"_s};
                await(b->send(false));
                QTest::qWait(150);
                save(p, u"broadcast-error"_s);
            }
        }
    }
}

}  // namespace
}  // namespace platform_screenshots_test

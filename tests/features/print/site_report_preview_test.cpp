/*
 * Drives the site report preview page over a real window, from opening through loading, failure
 * and data to later changes and closing. PreviewFixture overrides the providers with two streams
 * that a test feeds by hand and an in-memory entries store, so the test decides when each piece of
 * data arrives. The first test holds the firm's profile back to see the page loading. PDF text is
 * read back without spaces, which is why the expected strings are written as one word. Events have
 * to be processed between an action and its check.
 */
#include "core/l10n/providers.h"
#include "core/widgets/error_view.h"
#include "features/columns/data/providers.h"
#include "features/company/data/providers.h"
#include "features/entries/data/local_entries_repository.h"
#include "features/entries/data/providers.h"
#include "features/print/site_report_preview.h"
#include "support/await.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPdfDocument>
#include <QTest>
#include <QToolButton>

#include "ui/text.h"

using namespace Qt::StringLiterals;
using testing_support::PdfReader;

namespace {

// One entry with a single shift from 420 to 900 minutes, 07:00 to 15:00, less a break of 30: 480 -
// 30 = 450 minutes, printed as 7 Std. 30 Min. Two such rows add up to 900 minutes, the 15 Std.
// expected later. The id comes from the day, so two rows for the same day would share it.
WorkEntry row(int day, QString description) {
    WorkEntry e;
    e.id = u"e%1"_s.arg(day);
    e.siteId = u"print-test-site"_s;
    e.date = QDate(2026, 3, day);
    WorkerShift s;
    s.id = e.id + u"-s"_s;
    s.workerName = u"Anna Muster"_s;
    s.startMinutes = 420;
    s.endMinutes = 900;
    s.breakMinutes = 30;
    e.shifts = {s};
    e.description = std::move(description);
    return e;
}

// The preview over a window, with the firm's profile and the columns in the
// test's hands and the entries in an in-memory store.
struct PreviewFixture {
    // The streams and the store are declared before the container, whose overrides capture this
    // and read them. Members are destroyed in reverse order, so the container goes first.
    async::StreamController<Company> companies{async::StreamOptions{.broadcast = true}};
    async::StreamController<QList<CustomColumn>> columns{async::StreamOptions{.broadcast = true}};
    std::shared_ptr<LocalEntriesRepository> entries = std::make_shared<LocalEntriesRepository>();
    state::ProviderContainer container{state::ContainerOptions{
        .overrides = {appL10nProvider.overrideWith([](state::Ref&) -> AppL10n { return AppL10nDe(); }),
                      companyStreamProvider.overrideWith([this](state::Ref&) { return companies.stream(); }),
                      customColumnsStreamProvider.overrideWith([this](state::Ref&) { return columns.stream(); }),
                      entriesRepositoryProvider.overrideWith(
                          [this](state::Ref&) -> std::shared_ptr<EntriesRepository> { return entries; })}}};
    // Declared after the container, so the window and the pages under it are destroyed while the
    // container they were given still exists.
    QWidget window;
    Site site{.id = u"print-test-site"_s, .name = u"Haus Lindner mit einem sehr langen Namen"_s, .year = 2026, .month = 3};

    PreviewFixture() {
        window.resize(1000, 700);
        window.show();
    }

    QString shownText(pdf::PdfPreview* preview) {
        PdfReader pdf(preview->pdf());
        return pdf.flatText(0);
    }
};

// Waits up to 10 seconds for rendering to end, then asks whether it ended in ready. A render that
// stops in another state fails at once instead of using up the time.
bool waitReady(pdf::PdfPreview* preview) {
    return QTest::qWaitFor([&] { return preview->state() != pdf::PdfPreview::State::rendering; }, 10000) &&
           preview->state() == pdf::PdfPreview::State::ready;
}

TEST(SiteReportPreview, WaitsForTheDataThenShowsTheWorkLogAndFollowsChanges) {
    PreviewFixture f;
    testing_support::await(f.entries->save(row(2, u"Fassade grundiert"_s)));

    auto* page = new SiteReportPreviewPage(f.container, &f.window, f.site);
    page->open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), f.window.rect()) << "covers the whole window";
    EXPECT_TRUE(page->isLoading()) << "no profile yet";
    EXPECT_EQ(page->preview(), nullptr);
    QStringList texts;
    for (auto* t : page->findChildren<ui::Text*>()) texts << t->sourceText();
    EXPECT_TRUE(texts.contains(f.site.name));
    EXPECT_TRUE(texts.contains(u"Vorschau"_s));

    // A watched stream that fails before it has a value shows the failure
    // with its text instead of waiting; the value that comes later shows.
    f.companies.addError(std::make_exception_ptr(std::runtime_error("offline")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->errorView() && page->errorView()->isVisible(); }, 2000));
    EXPECT_EQ(page->preview(), nullptr);
    EXPECT_EQ(page->errorView()->title(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(page->errorView()->message().contains(u"offline"_s));
    EXPECT_NE(page->errorView()->retryButton(), nullptr);

    Company firm;
    firm.name = u"Malerbetrieb Krasniqi"_s;
    // Only the firm arrives here. The columns stream has not delivered anything yet, and the
    // preview still has to appear.
    f.companies.add(firm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() != nullptr; }, 5000));
    // This pointer is used again after the changes below, so the page has to update the same
    // preview and not replace it.
    pdf::PdfPreview* preview = page->preview();
    EXPECT_EQ(preview->options().fileName, f.site.name + u".pdf"_s);
    EXPECT_TRUE(preview->options().actions);
    ASSERT_TRUE(waitReady(preview));
    QString text = f.shownText(preview);
    EXPECT_TRUE(text.contains(u"MalerbetriebKrasniqi"_s));
    EXPECT_TRUE(text.contains(u"Fassadegrundiert"_s));
    EXPECT_TRUE(text.contains(u"Gesamt:7Std.30Min."_s));

    // A new entry, a custom column and a new firm name each show anew.
    testing_support::await(f.entries->save(row(3, u"Decke gestrichen"_s)));
    f.columns.add({CustomColumn{.id = u"c1"_s, .label = u"Gerüst"_s}});
    firm.name = u"Malerei Krasniqi"_s;
    f.companies.add(firm);
    // Ready alone could still mean the earlier render, so the wait also looks for the new firm
    // name, which was sent last. An empty PDF is ruled out before it is read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return preview->state() == pdf::PdfPreview::State::ready && !preview->pdf().isEmpty() &&
                   f.shownText(preview).contains(u"MalereiKrasniqi"_s);
        },
        10000));
    text = f.shownText(preview);
    EXPECT_TRUE(text.contains(u"Deckegestrichen"_s));
    EXPECT_TRUE(text.contains(u"Gerüst"_s));
    EXPECT_TRUE(text.contains(u"Gesamt:15Std."_s));
    page->close();
}

TEST(SiteReportPreview, ShowCompletesWhenThePageIsClosed) {
    PreviewFixture f;
    bool done = false;
    // Parameters, not captures: the lambda object is gone once it suspends.
    auto task = [](PreviewFixture& f, bool& done) -> QCoro::Task<void> {
        auto shown = showSiteReportPreview(f.container, &f.window, f.site);
        co_await std::move(shown);
        done = true;
    }(f, done);
    QCoreApplication::processEvents();
    auto* page = f.window.findChild<SiteReportPreviewPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(done);
    // This takes the first tool button found under the page; the tooltip check below makes sure
    // that it is the one for closing.
    auto* close = page->findChild<QToolButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), u"Schließen"_s);
    close->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    // The page may be deleted later than the task completes, so its removal gets a wait of its
    // own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.findChild<SiteReportPreviewPage*>() == nullptr; }, 2000))
        << "the page is gone";
}

}  // namespace

/*
 * Checks the small pieces that list screens share: a row built around one card, the button for a
 * row's menu, the watching of a list together with the language, and the message after a failed
 * delete. The row and the button are shown and clicked, while the other two are fed by a stream or
 * a delayed task, so that loading, failure and a vanished screen can be brought about. Results of
 * the stream and the task arrive later, so the tests wait for them before checking.
 */
#include "core/widgets/card_row.h"
#include "core/widgets/remove_listed.h"
#include "core/widgets/row_menu.h"
#include "core/widgets/watched_list.h"

#include "async/stream.h"
#include "core/widgets/widget_fixture.h"
#include "state/providers.h"
#include "ui/snack_bar.h"

#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace list_pieces_test {
namespace {

class ListPiecesTest : public WidgetFixture {};

// A row of two buttons in a card that counts its taps.
class TwoButtonRow : public CardRow {
public:
    explicit TwoButtonRow(int* taps) : CardRow(QBoxLayout::LeftToRight, 12) {
        first = new QPushButton(u"one"_s, body());
        second = new QPushButton(u"two"_s, body());
        bodyLayout()->addWidget(first);
        bodyLayout()->addWidget(second);
        // The lambda copies the pointer, so the caller's counter must outlive the row.
        placeCard({.insets = {16, 12, 12, 12}, .onTap = [taps] { ++*taps; }});
    }
    QPushButton* first;
    QPushButton* second;
};

TEST_F(ListPiecesTest, ACardRowIsOneCardAroundItsPartsThatFillsTheRow) {
    int taps = 0;
    TwoButtonRow row(&taps);
    row.resize(400, 80);
    row.show();
    QTest::qWait(1);

    ASSERT_NE(row.card(), nullptr);
    EXPECT_TRUE(row.card()->isAncestorOf(row.first));
    EXPECT_TRUE(row.card()->isAncestorOf(row.second));
    EXPECT_EQ(row.card()->geometry(), row.rect());
    EXPECT_EQ(row.card()->contentLayout()->contentsMargins(), QMargins(16, 12, 12, 12));
    // The parts stand side by side, 12 apart.
    EXPECT_EQ(row.second->geometry().left() - row.first->geometry().right() - 1, 12);
    // Four pixels in from the top right corner lies within the insets of 12, so the press lands on
    // the card and on neither button.
    QTest::mouseClick(row.card(), Qt::LeftButton, {}, QPoint(row.card()->width() - 4, 4));
    EXPECT_EQ(taps, 1);
}

TEST_F(ListPiecesTest, TheRowMenuButtonOpensItsMenuAtOnceAndIsNamedMore) {
    QWidget row;
    QToolButton* button = makeRowMenuButton(&row);
    ASSERT_NE(button->menu(), nullptr);
    button->menu()->addAction(u"Bearbeiten"_s);
    row.show();
    QTest::qWait(1);
    bool opened = false;
    // The open menu keeps the click from returning until it closes, so the look and the closing
    // are queued beforehand and run from the menu's own event loop.
    QTimer::singleShot(0, button, [&] {
        opened = button->menu()->isVisible();
        button->menu()->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opened) << "one press opens the menu, no holding";

    const struct {
        QLocale::Language language;
        QString more;
    } cases[] = {{QLocale::German, u"Mehr"_s}, {QLocale::English, u"More"_s}, {QLocale::Albanian, u"Më shumë"_s}};
    for (const auto& c : cases) {
        setLanguage(c.language);
        nameMoreButton(button, container().read(appL10nProvider));
        EXPECT_EQ(button->toolTip(), c.more);
        EXPECT_EQ(button->accessibleName(), c.more);
    }
}

TEST_F(ListPiecesTest, WatchListRetextsAndShowsOnEveryLanguageAndList) {
    auto controller = std::make_shared<async::StreamController<QList<QString>>>();
    const auto things = state::streamProvider<QList<QString>>(
        "thingsProvider", [controller](state::Ref&) { return controller->stream(); });
    setLanguage(QLocale::German);
    state::Watcher watcher(container());
    // The old entry proves that loading empties the list: the language part first shows it as it
    // stands, then the list part clears it and shows again.
    QList<QString> all{u"stale"_s};
    QStringList calls;
    watchList(
        watcher, things, all, [&](const AppL10n& l10n) { calls << u"retext "_s + l10n.localeName(); },
        [&] { calls << u"show "_s + all.join(u',') ; });
    EXPECT_EQ(calls, (QStringList{u"retext de"_s, u"show stale"_s, u"show "_s})) << "while loading: no items";

    calls.clear();
    controller->add({u"a"_s, u"b"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 1000));
    EXPECT_EQ(calls, QStringList{u"show a,b"_s});

    calls.clear();
    // An error still calls show once, with all left untouched.
    controller->addError(std::make_exception_ptr(std::runtime_error("offline")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 1000));
    EXPECT_EQ(calls, QStringList{u"show a,b"_s}) << "a failed fetch keeps the last list";

    calls.clear();
    setLanguage(QLocale::English);
    EXPECT_EQ(calls, (QStringList{u"retext en"_s, u"show a,b"_s}));
}

// A delete that answers `removed` a moment later.
QCoro::Task<bool> answerLater(bool removed) {
    QTimer timer;
    timer.setSingleShot(true);
    // The timer fires only once events run, so the caller gets its task back unfinished.
    timer.start(1);
    co_await timer;
    co_return removed;
}

TEST_F(ListPiecesTest, RemoveListedSaysSoOnlyWhenTheDeleteFailedOnAScreenStillShown) {
    const struct {
        const char* name;
        bool removed;
        bool screenGone;
        bool says;
    } cases[] = {
        {"removed", true, false, false},
        {"failed", false, false, true},
        {"failed after the screen went", false, true, false},
    };
    setLanguage(QLocale::German);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* screen = new QWidget(&window);
        window.resize(400, 300);
        window.show();
        QTest::qWait(1);
        auto removing = answerLater(c.removed);
        auto task = removeListed(screen, container(), std::move(removing));
        // Both tasks are still pending here and go on only in waitFor, so the screen disappears
        // between the request and its answer.
        if (c.screenGone) delete screen;
        QCoro::waitFor(std::move(task));
        // Looked up on the window, which outlives the screen in the third case.
        const QList<ui::SnackBar*> bars = ui::snackBarsOf(&window);
        EXPECT_EQ(bars.size(), c.says ? 1 : 0);
        if (c.says && !bars.isEmpty()) {
            EXPECT_EQ(bars.first()->message(), u"Etwas ist schiefgelaufen"_s);
        }
        ui::hideSnackBars(&window);
    }
}

}  // namespace
}  // namespace list_pieces_test

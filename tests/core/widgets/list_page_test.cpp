/*
 * Checks how ListPage arranges a list screen from the parts it is given and how it swaps the rows
 * for an empty state. The page is built from one options value; where positions or visibility
 * matter, its window is shown first. Texts arrive separately through setTexts, together with the
 * localised strings, and can be set again later. Whether the rows or the empty state show is
 * decided by showEmpty directly, or by showRows from two counts.
 */
#include "core/widgets/list_page.h"

#include "core/widgets/app_card.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_header.h"
#include "core/widgets/widget_fixture.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace list_page_test {
namespace {

class ListPageTest : public WidgetFixture {};

// The focusable widgets among `wanted`, in the order Tab reaches them from `from`.
QList<QWidget*> tabOrder(QWidget* from, const QList<QWidget*>& wanted) {
    QList<QWidget*> order;
    QWidget* w = from;
    do {
        // The focus chain also runs through widgets that take no focus, such as containers, so
        // only the wanted ones are noted; starting with from itself lets it be the first.
        if (wanted.contains(w) && !order.contains(w)) order << w;
        // The chain is a ring, so the walk ends when it is back at from.
        w = w->nextInFocusChain();
    } while (w && w != from);
    return order;
}

TEST_F(ListPageTest, StacksHeaderControlsSearchAndRowsAndTabWalksThemTopDown) {
    // Controls are made before the page, as screens do; the search stands at
    // its slot between them.
    auto* before = new QPushButton(u"period"_s);
    // The buttons are made as before, after, row, while the search comes later with the page, so
    // the order expected from Tab differs from the order of creation.
    auto* after = new QPushButton(u"filter"_s);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    auto* rowButton = new QPushButton(u"row"_s);
    rowsLayout->addWidget(rowButton);
    // Declared ahead of the window so that it outlives the search field, whose onChange writes to
    // it by reference.
    QString typed;
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* page = new ListPage({.action = {.icon = u"add"_s, .name = u"newThing"_s},
                               .search = ListPage::Search{.name = u"thingSearch"_s,
                                                          .maxWidth = 420,
                                                          .clearButton = true,
                                                          .onChange = [&typed](const QString& t) { typed = t; }},
                               .controls = {before, ListPage::searchSlot, after},
                               .rows = rows,
                               .empty = ListPage::Empty{.icon = u"badge"_s}},
                              &window);
    outer->addWidget(page);
    window.resize(900, 700);
    window.show();
    QTest::qWait(1);

    QLineEdit* search = page->searchField();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->objectName(), u"thingSearch"_s);
    EXPECT_EQ(search->maximumWidth(), 420);
    EXPECT_TRUE(search->isClearButtonEnabled());
    // setText raises textChanged but not textEdited, so the next check holds only if onChange also
    // hears changes made by the program, and at once.
    search->setText(u"abc"_s);
    EXPECT_EQ(typed, u"abc"_s);
    EXPECT_EQ(page->actionButton()->objectName(), u"newThing"_s);

    // Top-down on screen ...
    const auto top = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)).y(); };
    // Each part must start lower than the one before it; equal tops, as for parts side by side,
    // fail.
    EXPECT_LT(top(page->header()), top(before));
    EXPECT_LT(top(before), top(search));
    EXPECT_LT(top(search), top(after));
    EXPECT_LT(top(after), top(rowButton));
    // ... and for the keyboard.
    const QList<QWidget*> order = tabOrder(page->actionButton(), {page->actionButton(), before, search, after, rowButton});
    EXPECT_EQ(order, (QList<QWidget*>{page->actionButton(), before, search, after, rowButton}));
}

TEST_F(ListPageTest, EmptyStateTakesTheRowsPlaceInACardOrBare) {
    struct Case {
        const char* name;
        ListPage::Empty empty;
        bool card;
        // Compared only when there is a card, so the bare case leaves it empty.
        QMargins insets;
    };
    // The second case names no insets and so pins the default of 16 on each side.
    const Case cases[] = {
        {"card with insets", {.icon = u"badge"_s, .cardInsets = QMargins(16, 28, 16, 28), .cardName = u"thingsEmpty"_s},
         true, QMargins(16, 28, 16, 28)},
        {"card", {.icon = u"badge"_s}, true, QMargins(16, 16, 16, 16)},
        {"bare", {.icon = u"badge"_s, .inCard = false}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rows = new QWidget;
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        auto* page = new ListPage({.rows = rows, .empty = c.empty}, &window);
        outer->addWidget(page);
        // isVisible() is true only when the ancestors are shown as well, so the window must be up
        // before the checks.
        window.show();
        QTest::qWait(1);

        ASSERT_NE(page->emptyState(), nullptr);
        // The cast gives null when the box is not a card, which the bare case expects.
        auto* card = qobject_cast<AppCard*>(page->emptyBox());
        EXPECT_EQ(card != nullptr, c.card);
        if (card) {
            EXPECT_EQ(card->contentLayout()->contentsMargins(), c.insets);
            EXPECT_EQ(card->objectName(), c.empty.cardName);
            EXPECT_TRUE(card->isAncestorOf(page->emptyState()));
        } else {
            // Without a card the box is the empty state itself, so the checks below can use
            // emptyBox() in either form.
            EXPECT_EQ(page->emptyBox(), page->emptyState());
        }
        // Before anything is said the rows show.
        EXPECT_TRUE(rows->isVisible());
        EXPECT_FALSE(page->emptyBox()->isVisible());
        page->showEmpty(true);
        EXPECT_FALSE(rows->isVisible());
        EXPECT_TRUE(page->emptyBox()->isVisible());
        page->showEmpty(false);
        EXPECT_TRUE(rows->isVisible());
        EXPECT_FALSE(page->emptyBox()->isVisible());
    }
}

TEST_F(ListPageTest, TextsReachHeaderActionSearchAndTheirAccessibleNames) {
    setLanguage(QLocale::German);
    QWidget window;
    auto* page = new ListPage({.action = {.icon = u"add"_s},
                               .onBack = [] {},
                               .onClose = [] {},
                               .search = ListPage::Search{}},
                              &window);
    // Read after setLanguage, so the back and close texts checked below are German; they come from
    // here and not from the texts passed in.
    const AppL10n l10n = container().read(appL10nProvider);
    page->setTexts(l10n, {.title = u"Dinge"_s, .subtitle = u"Alle Dinge"_s, .action = u"Neues Ding"_s, .search = u"Ding suchen"_s});
    EXPECT_EQ(page->titleText()->sourceText(), u"Dinge"_s);
    EXPECT_EQ(page->subtitleText()->sourceText(), u"Alle Dinge"_s);
    EXPECT_EQ(page->actionButton()->text(), u"Neues Ding"_s);
    EXPECT_EQ(page->actionButton()->accessibleName(), u"Neues Ding"_s);
    EXPECT_EQ(page->searchField()->placeholderText(), u"Ding suchen"_s);
    EXPECT_EQ(page->searchField()->accessibleName(), u"Ding suchen"_s);
    EXPECT_EQ(page->header()->backButton()->toolTip(), u"Zurück"_s);
    EXPECT_EQ(page->header()->closeButton()->accessibleName(), u"Schließen"_s);

    // A subtitle left out (a screen that writes its own, such as a count) stays.
    page->setTexts(l10n, {.title = u"Dinge"_s, .action = u"Neues Ding"_s});
    EXPECT_EQ(page->subtitleText()->sourceText(), u"Alle Dinge"_s);
    EXPECT_EQ(ListPage::nothingFound(l10n), u"Nichts gefunden. Filter anpassen."_s);
}

TEST_F(ListPageTest, ShowRowsSaysNoneYetOrNothingFoundInTheRowsPlace) {
    struct Case {
        const char* name;
        qsizetype shown;
        qsizetype all;
        bool rows;
        QString message;  // of the empty state, when it shows
    };
    // Rows show when at least one item is left to show. With shown at 0, all decides the message:
    // 0 gives the screen's own noneYet text, 3 gives the general one about the filter.
    const Case cases[] = {
        {"rows", 2, 3, true, {}},
        {"no items at all", 0, 0, false, u"Noch keine Dinge."_s},
        {"all filtered away", 0, 3, false, u"Nichts gefunden. Filter anpassen."_s},
    };
    setLanguage(QLocale::German);
    const AppL10n l10n = container().read(appL10nProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rows = new QWidget;
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        auto* page = new ListPage({.rows = rows, .empty = ListPage::Empty{.icon = u"badge"_s}}, &window);
        outer->addWidget(page);
        page->setTexts(l10n, {.title = u"Dinge"_s, .noneYet = u"Noch keine Dinge."_s});
        window.show();
        QTest::qWait(1);

        page->showRows(c.shown, c.all);
        EXPECT_EQ(rows->isVisible(), c.rows);
        EXPECT_EQ(page->emptyBox()->isVisible(), !c.rows);
        if (!c.rows) {
            EXPECT_EQ(page->emptyState()->message(), c.message);
        }
    }
}

}  // namespace
}  // namespace list_page_test

/*
 * Drives LazyRows with up to ten thousand items inside a real scroll area and checks which row
 * widgets exist, which are reused and where they stand on screen. Page puts the rows between a
 * search field and a button; its set() hands over a list with the functions for id and shown text.
 * Rows are made as the view moves, so the tests drain the event loop after moving the scroll bar
 * and before looking at the rows. Row keeps a copy of its item, by which the tests recognise it.
 */
#include "core/widgets/lazy_rows.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lazy_rows_test {
namespace {

struct Item {
    QString id;
    QString text;
    int height = 40;
};

// A row of fixed height with two buttons the keyboard reaches.
class Row : public QWidget {
public:
    Row(const Item& item, QWidget* parent) : QWidget(parent), item(item) {
        setFixedHeight(item.height);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(item.text);
        open = new QPushButton(u"open "_s + item.id);
        remove = new QPushButton(u"remove "_s + item.id);
        layout->addWidget(label);
        layout->addWidget(open);
        layout->addWidget(remove);
    }
    Item item;
    QLabel* label;
    QPushButton* open;
    QPushButton* remove;
};

using Rows = LazyRows<Row, Item>;

QList<Item> items(int n, int height = 40) {
    QList<Item> out;
    for (int i = 0; i < n; ++i) out << Item{u"i%1"_s.arg(i), u"Item %1"_s.arg(i), height};
    return out;
}

// A page as the list screens build it: a search field, the rows, a button
// below them, all in a scroll area of 400 x 600.
struct Page {
    QScrollArea area;
    QLineEdit* search;
    Rows* rows;
    QPushButton* below;
    int made = 0;

    explicit Page(Rows::Options options = {}) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        search = new QLineEdit;
        column->addWidget(search);
        // The lambda holds this and counts in made, so a Page must stay where it was built; a make
        // passed in by a test replaces it and leaves made at 0.
        if (!options.make) options.make = [this](const Item& item, QWidget* parent) {
            ++made;
            return new Row(item, parent);
        };
        rows = new Rows(std::move(options));
        column->addWidget(rows);
        below = new QPushButton(u"below"_s);
        column->addWidget(below);
        column->addStretch(1);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 600);
    }
    void set(const QList<Item>& list) {
        rows->setItems(list, [](const Item& i) { return i.id; }, [](const Item& i) { return i.text; });
    }
    void show() {
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        testing_support::drainEvents();
    }
    QScrollBar* bar() { return area.verticalScrollBar(); }
};

TEST(LazyRows, ATenThousandItemListMakesOnlyTheRowsNearTheViewAndScrollsToTheLast) {
    Page page;
    // The rows take 10000 * 40 + 9999 * 8 = 479992; less the view of 600 that leaves the 479392
    // checked below, a lower bound because the field, the button and the margins add to it.
    page.set(items(10000));
    page.show();
    EXPECT_EQ(page.rows->count(), 10000);
    EXPECT_LT(page.rows->rows().size(), 60);
    EXPECT_EQ(page.rows->rows().first()->item.id, u"i0"_s);
    // The scroll range holds every row (40 high, 8 apart).
    EXPECT_GE(page.bar()->maximum(), 10000 * 48 - 8 - 600);

    page.bar()->setValue(page.bar()->maximum());
    testing_support::drainEvents();
    const QList<Row*> rows = page.rows->rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last()->item.id, u"i9999"_s);
    EXPECT_LT(rows.size(), 100) << "rows far above the view go";
    EXPECT_TRUE(rows.last()->isVisible());
    // A row scrolled out of sight still counts as visible to Qt, so its rectangle is also mapped
    // into the viewport and must overlap it.
    EXPECT_TRUE(page.area.viewport()->rect().intersects(
        QRect(rows.last()->mapTo(page.area.viewport(), QPoint(0, 0)), rows.last()->size())));
    // made also counts rows already dropped, so this shows that the jump did not make the
    // thousands in between.
    EXPECT_LT(page.made, 200);
}

TEST(LazyRows, RowsAreKeptByIdWhileWhatTheyShowIsTheSame) {
    const struct {
        const char* name;
        bool refit;
    } cases[] = {{"made anew", false}, {"refitted", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows::Options options;
        // Only the label is refitted and row->item keeps the old text, which is why the check
        // below reads the label.
        if (c.refit) options.refit = [](Row* row, const Item& item) { row->label->setText(item.text); };
        Page page(std::move(options));
        QList<Item> list = items(5);
        page.set(list);
        page.show();
        const QList<Row*> before = page.rows->rows();
        ASSERT_EQ(before.size(), 5);

        // From i0 to i4 the list becomes new, i0, i1 with changed text, i2, i4. Removing comes
        // before prepending, as index 3 would otherwise be i2.
        list[1].text = u"changed"_s;
        list.removeAt(3);
        list.prepend(Item{u"new"_s, u"New"_s});
        page.set(list);
        testing_support::drainEvents();
        const QList<Row*> after = page.rows->rows();
        ASSERT_EQ(after.size(), 5);
        EXPECT_EQ(after[0]->item.id, u"new"_s);
        EXPECT_EQ(after[1], before[0]);
        EXPECT_EQ(after[2]->label->text(), u"changed"_s);
        EXPECT_EQ(after[2] == before[1], c.refit);
        EXPECT_EQ(after[3], before[2]);
        EXPECT_EQ(after[4], before[4]);
        // In list order on screen.
        for (int i = 1; i < after.size(); ++i) EXPECT_GT(after[i]->y(), after[i - 1]->y());
    }
}

TEST(LazyRows, RowsOfOtherHeightsGiveTheExactRangeOnceSeenAndKeepTheViewSteady) {
    QList<Item> list = items(600);
    for (int i = 0; i < list.size(); ++i) list[i].height = i % 3 == 0 ? 120 : 30;
    Page page;
    page.set(list);
    page.show();
    // Walk down to the end and back up, a view at a time.
    for (int v = 0; v <= page.bar()->maximum(); v += 500) {
        // Steps of 500 in a view of 600 overlap, and the loop reads the maximum anew each time
        // because it can change as rows are measured.
        page.bar()->setValue(v);
        testing_support::drainEvents();
    }
    page.bar()->setValue(page.bar()->maximum());
    testing_support::drainEvents();
    // 200 tall rows, 400 low ones and the 599 gaps: 24000 + 12000 + 4792 = 40792.
    const int exact = 200 * 120 + 400 * 30 + 599 * 8;
    EXPECT_EQ(page.rows->height(), exact);

    // Scrolling up to a row keeps it where it was put.
    Row* row = page.rows->reveal(300);
    ASSERT_NE(row, nullptr);
    testing_support::drainEvents();
    const int onScreen = row->mapTo(page.area.viewport(), QPoint(0, 0)).y();
    EXPECT_GE(onScreen, 0);
    EXPECT_LT(onScreen, 600);
    // Ten less on the bar must move the row down by exactly 10; a height corrected above it would
    // show as a further jump.
    page.bar()->setValue(page.bar()->value() - 10);
    testing_support::drainEvents();
    EXPECT_EQ(row->mapTo(page.area.viewport(), QPoint(0, 0)).y(), onScreen + 10);
}

TEST(LazyRows, TabWalksTheRowsInListOrderAndScrollsTheNextOnesIn) {
    Page page;
    page.set(items(300));
    page.show();
    // Made out of order: the rows near the end first, then the top again.
    page.bar()->setValue(page.bar()->maximum());
    testing_support::drainEvents();
    // Qt appends a new widget to the focus chain, so rows made in this order would be walked out
    // of list order unless LazyRows rearranges the chain.
    page.bar()->setValue(0);
    testing_support::drainEvents();

    page.search->setFocus();
    QStringList walked;
    // With two buttons a row, 80 presses end on the second button of i39, far beyond the dozen or
    // so rows that fit at first; draining lets further rows be made before the next press.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        testing_support::drainEvents();
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(button, nullptr) << "after " << walked.join(u' ').toStdString();
        walked << button->text();
    }
    EXPECT_EQ(walked.first(), u"open i0"_s);
    EXPECT_EQ(walked[1], u"remove i0"_s);
    EXPECT_EQ(walked.last(), u"remove i39"_s);
    // The focused row is in view.
    QWidget* focused = QApplication::focusWidget();
    const int y = focused->mapTo(page.area.viewport(), QPoint(0, 0)).y();
    EXPECT_GE(y, 0);
    EXPECT_LE(y + focused->height(), 600);

    // Back with Shift+Tab.
    QTest::keyClick(focused, Qt::Key_Backtab);
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), u"open i39"_s);
}

TEST(LazyRows, AListNotShownYetMakesItsFirstRowsAndRevealMakesAnyOther) {
    Page page;
    page.set(items(1000));
    EXPECT_GT(page.rows->rows().size(), 0);
    EXPECT_EQ(page.rows->rows().first()->item.id, u"i0"_s);
    EXPECT_LT(page.rows->rows().size(), 60);
    Row* last = page.rows->reveal(999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->item.id, u"i999"_s);
    // Indexes start at 0, so 1000 is one past the end and gives null.
    EXPECT_EQ(page.rows->reveal(1000), nullptr);
    page.set({});
    testing_support::drainEvents();
    EXPECT_TRUE(page.rows->rows().isEmpty());
    EXPECT_EQ(page.rows->sizeHint().height(), 0);
}

}  // namespace
}  // namespace lazy_rows_test

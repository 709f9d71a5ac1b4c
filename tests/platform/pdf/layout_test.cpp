// The layout engine seen from its laid boxes: heights, widths and splits.

#include "pdf/layout.h"
#include "pdf_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>

using namespace pdf;
using namespace Qt::StringLiterals;

namespace {

// Lays blocks out against a real 72 dpi PDF device.
class Layout : public ::testing::Test {
protected:
    // The comma expression opens the buffer before the writer receives it, as a PDF writer needs
    // an open device to write to.
    Layout() : buffer_(&bytes_), writer_((buffer_.open(QIODevice::WriteOnly), &buffer_)), theme_(pdf_testing::theme()) {
        // At 72 dpi one device unit is one point, so the sizes below can be compared with points
        // directly.
        writer_.setResolution(72);
    }
    // The Env ends with this call, while the tests go on to use height() and split() on the
    // returned box.
    detail::LaidPtr lay(const Block& block, double width) {
        detail::Env env(theme_, &writer_);
        return block->layout(env, width);
    }
    double natural(const Block& block) {
        detail::Env env(theme_, &writer_);
        return block->naturalWidth(env);
    }

    // Members are initialised in this order and destroyed in reverse: the bytes must outlive the
    // buffer, and the buffer the writer.
    QByteArray bytes_;
    QBuffer buffer_;
    QPdfWriter writer_;
    Theme theme_;
};

// For n = 3 this gives "word0 word1 word2"; the spaces are where a line may wrap.
QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << u"word%1"_s.arg(i);
    return w.join(u' ');
}

}  // namespace

TEST_F(Layout, TextWrapsAndKeepsItsLineHeight) {
    const TextStyle style{.size = 10, .lineHeight = 1.5};
    // A line is the size times the line height: 10 · 1.5 = 15, and three lines make 45.
    EXPECT_DOUBLE_EQ(lay(text(u"one line"_s, style), 400)->height(), 15);
    EXPECT_DOUBLE_EQ(lay(text(u"a\nb\nc"_s, style), 400)->height(), 45) << "line breaks start new lines";
    const auto wrapped = lay(text(words(60), style), 120);
    EXPECT_GT(wrapped->height(), 15 * 10) << "60 words in 120 points wrap onto many lines";
    EXPECT_DOUBLE_EQ(lay(text(words(60), style, Align::left, 3), 120)->height(), 45) << "at most three lines";
    EXPECT_DOUBLE_EQ(lay(text(QString(), style), 400)->height(), 15) << "an empty text keeps one line";
    // A word longer than the width breaks inside the word instead of overflowing.
    EXPECT_GT(lay(text(QString(80, u'x'), style), 50)->height(), 15 * 3);
}

TEST_F(Layout, NaturalWidthLaysOutOnOneLine) {
    for (const QString& s : {u"Gesamt"_s, u"Përshkrimi i punës"_s, u"07:00–15:30 · Pause 30 Min."_s}) {
        const Block t = text(s, {.size = 9});
        const double w = natural(t);
        EXPECT_GT(w, 10);
        // 1000 points surely hold the text on one line. The same height at the natural width means
        // that no rounding makes the last word wrap there.
        EXPECT_DOUBLE_EQ(lay(t, w)->height(), lay(t, 1000)->height()) << s.toStdString();
    }
    EXPECT_GT(natural(text(u"Wide"_s, {.size = 20})), natural(text(u"Wide"_s, {.size = 10})));
    EXPECT_GT(natural(text(u"Wide"_s, {.size = 10, .bold = true})), natural(text(u"Wide"_s, {.size = 10})));
}

TEST_F(Layout, TextSplitsBetweenLines) {
    const auto t = lay(text(u"1\n2\n3\n4\n5"_s, {.size = 10, .lineHeight = 2}), 300);  // five lines of 20
    // Only whole lines are taken: 65 has room for three lines of 20, and the other two make the 40
    // of the tail.
    auto s = t->split(65, false);
    ASSERT_TRUE(s.head && s.tail);
    EXPECT_DOUBLE_EQ(s.head->height(), 60);
    EXPECT_DOUBLE_EQ(s.tail->height(), 40);
    s = t->split(15, false);
    EXPECT_FALSE(s.head) << "not one line fits: the text moves to the next page";
    // The second argument says that the split is at the top of a page. There, moving on would
    // never end, as the next page offers no more room.
    s = t->split(15, true);
    ASSERT_TRUE(s.head && s.tail) << "at the top of a page the first line is cut rather than lost";
    // The two parts add up to the original 100, so the cut loses nothing.
    EXPECT_DOUBLE_EQ(s.head->height() + s.tail->height(), 100);
}

TEST_F(Layout, BlocksHaveTheirSizes) {
    EXPECT_DOUBLE_EQ(lay(spacer(12), 300)->height(), 12);
    EXPECT_DOUBLE_EQ(lay(rule(16, 0.6, Qt::gray), 300)->height(), 16);
    EXPECT_DOUBLE_EQ(lay(bar(26, Qt::blue), 300)->height(), 26);
    EXPECT_DOUBLE_EQ(lay(pdf::image(QImage(), {34, 34}), 300)->height(), 34) << "a missing image keeps its box";
    // The second and fourth values are the vertical ones: 2 + 10 + 4 = 16.
    EXPECT_DOUBLE_EQ(lay(padded(spacer(10), {1, 2, 3, 4}), 300)->height(), 16);
    // A null child is skipped, so optional parts can be left out of a column: 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(lay(column({spacer(10), nullptr, spacer(5)}), 300)->height(), 15);
    // A row is as high as its tallest cell, here the image of 34 beside a spacer of 10.
    EXPECT_DOUBLE_EQ(lay(row({fixed(34, pdf::image(QImage(), {34, 34})), flex(1, spacer(10))}), 300)->height(), 34);
    EXPECT_DOUBLE_EQ(natural(row({fixed(34, spacer(0)), fixed(12, spacer(0))})), 46);
}

TEST_F(Layout, SpaceAtAPageBreakIsNotCarriedOver) {
    const auto s = lay(spacer(30), 300)->split(10, false);
    ASSERT_TRUE(s.head);
    EXPECT_DOUBLE_EQ(s.head->height(), 10);
    // The 20 points left of the spacer are dropped, so the next page does not begin with a gap.
    EXPECT_FALSE(s.tail);
}

TEST_F(Layout, ColumnSplitsInsideAChild) {
    const TextStyle style{.size = 10, .lineHeight = 2};
    // The three texts take 20, 60 and 20 points.
    const auto c = lay(column({text(u"a"_s, style), text(u"1\n2\n3"_s, style), text(u"b"_s, style)}), 300);
    ASSERT_DOUBLE_EQ(c->height(), 100);
    const auto s = c->split(50, false);
    ASSERT_TRUE(s.head && s.tail);
    // After the first text 30 points remain, which hold one line of the second: 20 + 20 = 40. Its
    // other two lines and the last text make the tail of 60.
    EXPECT_DOUBLE_EQ(s.head->height(), 40);
    EXPECT_DOUBLE_EQ(s.tail->height(), 60);
}

TEST_F(Layout, RowMovesWholeAndDividesOnlyAtThePageTop) {
    const TextStyle style{.size = 10, .lineHeight = 2};
    // The text takes four lines of 20 and the image 70 points, so the text sets the height of 80.
    const auto r = lay(row({flex(1, text(u"1\n2\n3\n4"_s, style)), flex(1, pdf::image(QImage(), {50, 70}))}), 300);
    ASSERT_DOUBLE_EQ(r->height(), 80);
    EXPECT_FALSE(r->split(50, false).head) << "a row that does not fit moves to the next page";
    const auto s = r->split(50, true);
    ASSERT_TRUE(s.head && s.tail);
    // The cells are split separately, and each part is as high as its taller piece. That is why 50
    // + 40 exceeds the original 80.
    EXPECT_DOUBLE_EQ(s.head->height(), 50) << "the image is cut at the room, the text after two lines";
    EXPECT_DOUBLE_EQ(s.tail->height(), 40) << "the text's other two lines and the image's last 20";
}

TEST_F(Layout, TableKeepsRowsWholeAndRepeatsItsHeading) {
    const TextStyle style{.size = 10, .lineHeight = 2};
    Table t{.columns = {Width::fixed(50), Width::flex(1)},
            .heading = {text(u"H1"_s, style), text(u"H2"_s, style)},
            .cellPadding = {5, 5, 5, 5},
            .headingPadding = {5, 5, 5, 5},
            .repeatHeading = true};
    // Each row is one line of 20 with 5 points of padding above and below, so 30 in all, and so is
    // the heading.
    for (int i = 0; i < 10; ++i) t.rows.push_back({text(QString::number(i), style), text(u"x"_s, style)});
    const auto laid = lay(table(t), 400);
    ASSERT_DOUBLE_EQ(laid->height(), 30 * 11);
    // The heading and two rows reach 90; a third row would need 120.
    auto s = laid->split(100, false);
    ASSERT_TRUE(s.head && s.tail);
    EXPECT_DOUBLE_EQ(s.head->height(), 90) << "heading and two rows; a third row would not fit whole";
    EXPECT_DOUBLE_EQ(s.tail->height(), 30 * 9) << "the heading again, and the eight other rows";
    // The heading alone would fit into 50, but with the first row it needs 60, so the whole table
    // moves on.
    EXPECT_FALSE(laid->split(50, false).head) << "the heading does not stay alone at the bottom of a page";

    t.repeatHeading = false;
    s = lay(table(t), 400)->split(100, false);
    // With no repeated heading the tail holds just the eight rows left, 240 points.
    EXPECT_DOUBLE_EQ(s.tail->height(), 30 * 8);
}

TEST_F(Layout, TableRowTallerThanAPageIsDividedAtThePageTop) {
    const TextStyle style{.size = 10, .lineHeight = 2};
    QStringList many;
    for (int i = 0; i < 20; ++i) many << QString::number(i);
    const Table t{.columns = {Width::flex(1), Width::flex(1)},
                  .heading = {text(u"H"_s, style), text(u"H"_s, style)},
                  .rows = {{text(many.join(u'\n'), style), text(u"short"_s, style)}},
                  .cellPadding = {5, 5, 5, 5},
                  .headingPadding = {5, 5, 5, 5},
                  .repeatHeading = true};
    const auto laid = lay(table(t), 400);
    // Twenty lines of 20 and 10 points of padding make a row of 410, below a heading of 30.
    ASSERT_DOUBLE_EQ(laid->height(), 30 + 410);
    // Away from the page top the tall row is not divided, and the heading does not go ahead
    // without it.
    EXPECT_FALSE(laid->split(200, false).head);
    // Heading and padding leave 200 - 30 - 10 = 160 points, exactly eight lines. Both parts carry
    // the heading and the row's padding, so together they measure 480 instead of 440.
    const auto s = laid->split(200, true);
    ASSERT_TRUE(s.head && s.tail);
    EXPECT_DOUBLE_EQ(s.head->height(), 30 + 10 + 160) << "heading, padding and eight lines";
    EXPECT_DOUBLE_EQ(s.tail->height(), 30 + 10 + 240) << "heading again, padding and the other twelve lines";
}

TEST(Widths, DistributesFixedFlexAndCappedContent) {
    using W = Width;
    struct Case {
        const char* name;
        std::vector<W> widths;
        std::vector<double> natural;
        double total;
        std::vector<double> expected;
    };
    // Fixed columns are served first. In the first case 648 - 148 = 500 is shared by five parts of
    // 100, giving 300 and 200. Content columns together get at most half the rest while a flexible
    // column exists: of 400 the cap is 200, a column of 30 keeps its width, and the two wide ones
    // share 170 as 85 each. Fixed columns of 600 on a total of 300 are halved, which leaves
    // nothing for the flexible one.
    const std::vector<Case> cases{
        {"fixed and parts", {W::fixed(34), W::fixed(62), W::flex(3), W::fixed(52), W::flex(2)}, {0, 0, 0, 0, 0}, 648,
         {34, 62, 300, 52, 200}},
        {"content fits", {W::fixed(100), W::flex(1), W::content()}, {0, 0, 80}, 500, {100, 320, 80}},
        {"content capped at half the rest", {W::fixed(100), W::flex(1), W::content()}, {0, 0, 900}, 500,
         {100, 200, 200}},
        {"narrow content keeps its width, wide ones share the cap",
         {W::flex(1), W::content(), W::content(), W::content()}, {0, 30, 500, 700}, 400, {200, 30, 85, 85}},
        {"without flexible columns content may take everything", {W::fixed(100), W::content()}, {0, 900}, 500,
         {100, 400}},
        {"fixed wider than the whole shrink", {W::fixed(300), W::fixed(300), W::flex(1)}, {0, 0, 0}, 300,
         {150, 150, 0}},
    };
    for (const auto& c : cases) {
        // The last argument is the share of the rest that content columns may take beside flexible
        // ones.
        const auto got = detail::distributeWidths(c.widths, c.natural, c.total, 0.5);
        // Stops on a wrong count, as the loop below indexes both vectors with the same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.name << " column " << i;
    }
}

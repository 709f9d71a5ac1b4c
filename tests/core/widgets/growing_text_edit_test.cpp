/*
 * Checks that a GrowingTextEdit built with limits of two and four lines changes its height with
 * the text between them and lets a scroll bar appear only beyond four.
 */
#include "core/widgets/growing_text_edit.h"
#include "widget_fixture.h"

namespace {

class GrowingText : public WidgetFixture {};

TEST_F(GrowingText, GrowsBetweenItsLinesAndScrollsBeyond) {
    GrowingTextEdit edit(2, 4);
    edit.resize(300, edit.height());
    edit.show();
    const int line = edit.fontMetrics().lineSpacing();
    // Base for the heights below; comparing differences in line spacings keeps frame and margins
    // out of the sums.
    const int empty = edit.height();

    edit.setPlainText(QStringLiteral("one"));
    EXPECT_EQ(edit.height(), empty);  // below the minimum: two lines high
    edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(edit.height(), empty + line);
    EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    edit.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    EXPECT_EQ(edit.height(), empty + 2 * line);  // at most four lines
    EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    edit.setSpare(0);
    EXPECT_EQ(edit.height(), empty + 2 * line - 2);
}

}  // namespace

/*
 * Tests the row of six one-digit boxes by sending real key and paste events to single boxes. After
 * each action the tests compare the box texts, the focused box and the codes reported through the
 * two callbacks, which the fixture collects in lists.
 */
#include "features/auth/presentation/otp_input.h"

#include "core/theme/app_theme.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class Otp : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        input = std::make_unique<OtpInput>(OtpInput::Options{
            .length = 6,
            .onChanged = [this](const QString& code) { changes << code; },
            .onCompleted = [this](const QString& code) { completed << code; },
            .autofocus = true});
        input->resize(420, 60);
        input->show();
        // One turn of the event loop, so that showing and focusing have taken effect before a test
        // looks.
        QTest::qWait(0);
    }

    QStringList boxes() const {
        QStringList texts;
        for (int i = 0; i < 6; ++i) texts << input->box(i)->text();
        return texts;
    }

    // Selects the old content first, so the pasted text replaces it instead of being added to it.
    void paste(int box, const QString& text) {
        QApplication::clipboard()->setText(text);
        input->box(box)->setFocus();
        input->box(box)->selectAll();
        QTest::keySequence(input->box(box), QKeySequence::Paste);
    }

    std::unique_ptr<OtpInput> input;
    QStringList changes;
    QStringList completed;
};

// Six boxes of 56 need 336 of the 400 offered, so the width stops growing there. Six of 34 need
// 204, more than the 200 offered, so it does not shrink further either.
TEST_F(Otp, BoxWidthFollowsTheRoomOffered) {
    EXPECT_EQ(OtpInput::boxWidth(400), 56);
    EXPECT_EQ(OtpInput::boxWidth(316), 46);
    EXPECT_EQ(OtpInput::boxWidth(200), 34);
}

TEST_F(Otp, TheFirstBoxTakesTheFocus) { EXPECT_EQ(input->focusedBox(), 0); }

TEST_F(Otp, ADigitMovesOnAndALetterStays) {
    QTest::keyClicks(input->box(2), u"4"_s);
    EXPECT_EQ(input->box(2)->text(), u"4"_s);
    EXPECT_EQ(input->focusedBox(), 3);
    // Empty boxes are left out of the reported code: a 4 in the third box alone is reported as
    // just that digit.
    EXPECT_EQ(changes.last(), u"4"_s);

    QTest::keyClicks(input->box(3), u"x"_s);
    EXPECT_EQ(input->box(3)->text(), QString());
    EXPECT_EQ(input->focusedBox(), 3);
    EXPECT_TRUE(completed.isEmpty());
}

TEST_F(Otp, APastedCodeFillsTheFollowingBoxes) {
    paste(0, u"1 2-3 45 6"_s);
    EXPECT_EQ(boxes(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    EXPECT_EQ(input->focusedBox(), 5);
    EXPECT_EQ(completed, QStringList{u"123456"_s});

    // Clearing reports an empty code and returns the focus to the first box.
    input->clear();
    EXPECT_EQ(changes.last(), QString());
    EXPECT_EQ(input->focusedBox(), 0);
    QTest::keyClicks(input->box(0), u"9"_s);
    QTest::keyClicks(input->box(1), u"8"_s);
    QTest::keyClicks(input->box(2), u"7"_s);
    // Three boxes are left from here, so 6, 5 and 4 are taken and the rest is dropped.
    paste(3, u"654321"_s);
    EXPECT_EQ(boxes(), (QStringList{u"9"_s, u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s}));
    EXPECT_EQ(input->focusedBox(), 5);
    EXPECT_EQ(completed.last(), u"987654"_s);
    EXPECT_EQ(completed.size(), 2);
}

TEST_F(Otp, BackspaceInAnEmptyBoxEmptiesThePreviousOne) {
    // Leaves 1 to 4 filled and the focus in the empty fifth box, where Backspace has nothing of
    // its own to delete.
    for (int i = 0; i < 4; ++i) QTest::keyClicks(input->box(i), QString::number(i + 1));
    ASSERT_EQ(input->focusedBox(), 4);
    QTest::keyClick(input->box(4), Qt::Key_Backspace);
    EXPECT_EQ(input->box(3)->text(), QString());
    EXPECT_EQ(input->focusedBox(), 3);
    EXPECT_EQ(changes.last(), u"123"_s);

    // In the first box Backspace is ordinary editing.
    input->clear();
    QTest::keyClick(input->box(0), Qt::Key_Backspace);
    EXPECT_EQ(input->focusedBox(), 0);
    EXPECT_EQ(boxes().join(QString()), QString());
}

}  // namespace

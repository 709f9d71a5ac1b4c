/*
 * Drives the toolkit's widgets with simulated clicks and keys and judges them by what shows: text,
 * geometry, colours, signals and answers. Expected sizes are worked out by hand from fixed boxes,
 * or compared with a plain Qt widget or an earlier measurement. Widgets that delete themselves are
 * followed through a QPointer and given time with qWaitFor, because their end needs the event
 * loop. The confirm() questions run as coroutines, so a test starts the task, waits for the
 * dialog, acts on it and then waits for the result.
 */
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "ui/theme.h"

#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <vector>

namespace {

// The box has no parent until a layout takes it in, and its fixed size makes the expected line
// breaks and positions plain sums.
QWidget* fixedBox(int w, int h) {
    auto* box = new QWidget();
    box->setFixedSize(w, h);
    return box;
}

TEST(PlainToolTip, ShowsTheTextAsTyped) {
    // Qt tooltips switch to rich text when the string looks like markup, so the samples mix tags,
    // a lone <, an &, repeated spaces and a null string; each must read back unchanged.
    const QString texts[] = {QStringLiteral("Ana Berg"), QStringLiteral("<b>Ana</b> Berg"), QStringLiteral("Lea <3 & Tom"),
                             QStringLiteral("<img src=x> Kran"), QStringLiteral("  zwei  Leerzeichen <i>"), QString()};
    for (const QString& text : texts)
        EXPECT_EQ(testing_support::shownToolTip(ui::plainToolTip(text)), text) << text.toStdString();
    EXPECT_EQ(ui::plainToolTip(QStringLiteral("Ana & Tom")), QStringLiteral("Ana & Tom")) << "plain text stays as it is";
    EXPECT_TRUE(ui::plainToolTip({}).isEmpty()) << "no text, no tooltip";

    // A button takes a single & as the mark of a shortcut key and && as one shown &, so each & has
    // to be escaped, even in a text that already holds &&.
    EXPECT_EQ(testing_support::shownButtonText(ui::literalAmpersands(QStringLiteral("Kosten & Material"))),
              QStringLiteral("Kosten & Material"));
    EXPECT_EQ(testing_support::shownButtonText(ui::literalAmpersands(QStringLiteral("&&A&"))), QStringLiteral("&&A&"));
}

// A wrapped text keeps the heights it measured; each change below moves them,
// and the kept height must follow it as a plain QLabel's does.
TEST(Text, KeptHeightsFollowEveryChangeOfAWrappedText) {
    ui::Text text(QStringLiteral("Baustellen, Stunden, Fotos und Rechnungen an einem Ort für den ganzen Betrieb"),
                  ui::TextRole::bodyMedium);
    text.setWordWrap(true);
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(true);
    // Brings the plain label to the text's present state before comparing, so it can serve as the
    // reference after any of the changes.
    const auto matches = [&](const char* after) {
        plain.setText(text.text());
        plain.setFont(text.font());
        plain.setIndent(text.indent());
        plain.setMargin(text.margin());
        plain.setContentsMargins(text.contentsMargins());
        plain.setAlignment(text.alignment());
        // 60 and 120 are asked twice, so the later answer may come from a kept height and must be
        // just as right.
        for (int width : {60, 120, 240, 120, 60, 600}) {
            EXPECT_EQ(text.heightForWidth(width), plain.heightForWidth(width)) << after << " at " << width;
        }
    };
    // The changes add up on one text object and none is undone, so each starts from the state the
    // one before it left.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a longer text", [&] { text.setText(text.text() + QStringLiteral(" und noch viel mehr dazu")); }},
        {"another role", [&] { text.setRole(ui::TextRole::headlineSmall); }},
        {"a larger size", [&] { text.setSizeOverride(30); }},
        {"an indent", [&] { text.setIndent(40); }},
        {"a margin", [&] { text.setMargin(12); }},
        {"contents margins", [&] { text.setContentsMargins(30, 4, 30, 4); }},
        {"upper case", [&] { text.setUpperCase(true); }},
        {"a short text", [&] { text.setText(QStringLiteral("Kurz")); }},
    };
    // Samples 57 widths from 40 to 600, because at a single width a change may happen to leave the
    // height as it was. Two results differ as soon as one width does.
    const auto heights = [&] {
        std::vector<int> at;
        for (int width = 40; width <= 600; width += 10) at.push_back(text.heightForWidth(width));
        return at;
    };
    for (const auto& [what, change] : changes) {
        const std::vector<int> before = heights();
        matches("before the change");  // the kept heights are at these widths now
        change();
        matches(what);
        EXPECT_NE(heights(), before) << what << " should move the heights";
    }
}

TEST(SuggestionField, ASubtitleShowsAsTypedInItsTooltip) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* field = new ui::SuggestionField(&host);
    layout->addWidget(field);
    layout->addStretch(1);
    const QString subtitle = QStringLiteral("<b>Graz</b> & Umgebung");
    // The source ignores what was typed and gives one option, so a single key is enough to fill
    // the popup with exactly one row.
    field->setOptionSource([subtitle](const QString&) {
        return QList<ui::SuggestionField::Option>{{.text = QStringLiteral("Bau Berg"), .subtitle = subtitle}};
    });
    host.resize(400, 300);
    host.show();
    host.activateWindow();
    // A widget receives the keyboard focus only in an active window, so the activation is awaited
    // before the field is focused and typed into.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->edit()->setFocus();
    QTest::keyClicks(field->edit(), QStringLiteral("B"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->popupShown(); }));
    ASSERT_EQ(field->popupList()->count(), 1);
    EXPECT_EQ(testing_support::shownToolTip(field->popupList()->item(0)->toolTip()), subtitle);
}

TEST(FlowLayout, WrapsIntoLinesAndReportsHeightForWidth) {
    QWidget host;
    // 8 is the gap between items in a line and 6 the gap between lines, as the sums below show.
    auto* flow = new ui::FlowLayout(&host, 8, 6);
    QWidget* a = fixedBox(100, 30);
    QWidget* b = fixedBox(100, 20);
    QWidget* c = fixedBox(100, 30);
    flow->addWidget(a);
    flow->addWidget(b);
    flow->addWidget(c);
    EXPECT_EQ(flow->heightForWidth(316), 30);       // 100 + 8 + 100 + 8 + 100
    // One pixel less than the three boxes need, so the third moves to a second line and the height
    // becomes 66.
    EXPECT_EQ(flow->heightForWidth(315), 30 + 6 + 30);
    EXPECT_EQ(flow->heightForWidth(100), 30 + 6 + 20 + 6 + 30);
    // At 220 the first two boxes take 208 and the third no longer fits. The first line is 30 high,
    // so the 20 high box starts at (30 - 20) / 2 = 5, and the second line starts at 30 + 6 = 36.
    flow->setGeometry(QRect(0, 0, 220, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 30));
    EXPECT_EQ(b->geometry(), QRect(108, 5, 100, 20));  // centred in its line
    EXPECT_EQ(c->geometry(), QRect(0, 36, 100, 30));
    b->hide();
    // Without b, the other two need 100 + 8 + 100 = 208 and share one line; b's gap must vanish
    // with it.
    EXPECT_EQ(flow->heightForWidth(220), 30);  // hidden items take no room
}

TEST(FlowLayout, AFillingItemTakesAWholeLine) {
    QWidget host;
    auto* flow = new ui::FlowLayout(&host, 8, 6);
    QWidget* a = fixedBox(50, 30);
    auto* wide = new QWidget();
    wide->setMinimumSize(40, 20);
    ui::FlowLayout::setFillsLine(wide, true);
    QWidget* c = fixedBox(50, 30);
    flow->addWidget(a);
    flow->addWidget(wide);
    flow->addWidget(c);
    flow->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 30));
    // At its minimum width the item would fit beside a, 50 + 8 + 40 = 98 of 300, yet it starts its
    // own line at 30 + 6 = 36 and is stretched to the full width. The next line then starts at 36
    // + 20 + 6 = 62.
    EXPECT_EQ(wide->geometry(), QRect(0, 36, 300, 20));
    EXPECT_EQ(c->geometry(), QRect(0, 62, 50, 30));
    EXPECT_EQ(flow->minimumSize().width(), 50) << "a filling item does not hold the width up";
}

TEST(SnackBars, ANewOneReplacesTheOnesShown) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* inner = new QWidget(&window);
    // One bar is asked for through a child and the next through the window itself. Both must end
    // up with the same window, or the second would not replace the first.
    ui::showSnackBar(inner, QStringLiteral("Erste"));
    ui::showSnackBar(&window, QStringLiteral("Zweite"));
    const auto shown = ui::snackBarsOf(&window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->message(), u"Zweite");
    EXPECT_TRUE(shown.first()->isVisible());
    // The bar's last pixel row may be at most 384, which leaves a margin below it in the 400 high
    // window.
    EXPECT_LE(shown.first()->geometry().bottom(), window.height() - 16);
    ui::hideSnackBars(&window);
    EXPECT_TRUE(ui::snackBarsOf(&window).isEmpty());
}

TEST(SnackBars, ActionRunsAndClosesAndTimeoutCloses) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    int pressed = 0;
    ui::SnackBar* bar = ui::showSnackBar(&window, QStringLiteral("Gelöscht"),
                                         ui::SnackBarAction{QStringLiteral("Rückgängig"), [&] { ++pressed; }});
    auto* button = bar->findChild<QPushButton*>();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    // Asked right after the click with no wait between, so the bar has to leave the list at once,
    // whenever the object itself is deleted.
    EXPECT_TRUE(ui::snackBarsOf(&window).isEmpty());

    // The last argument is a short display time, so the bar must be gone well within the wait of
    // 1000 ms.
    QPointer<ui::SnackBar> brief = ui::showSnackBar(&window, QStringLiteral("Gespeichert"), std::nullopt, 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return brief.isNull(); }, 1000));
}

TEST(ModalSheet, ClosesWithNoOnEscapeAndScrimAndYesOnAccept) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    struct Case {
        const char* how;
        int expected;
    };
    for (const Case& c : {Case{"escape", 0}, Case{"scrim", 0}, Case{"accept", 1}}) {
        QPointer<ui::ModalSheet> sheet = new ui::ModalSheet(&window);
        auto* field = new QLineEdit();
        sheet->contentLayout()->addWidget(field);
        QSignalSpy finished(sheet.data(), &ui::ModalSheet::finished);
        sheet->open();
        EXPECT_TRUE(sheet->isVisible());
        // QRect::bottom() is top + height - 1, so a panel flush with the lower edge of a 600 high
        // window ends at 599.
        EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1) << c.how;
        // Integer division gives 600 * 9 / 16 = 337 as the greatest height of a sheet that was not
        // opened for full height.
        EXPECT_LE(sheet->panel()->height(), window.height() * 9 / 16);
        const QString how = QString::fromLatin1(c.how);
        if (how == u"escape") QTest::keyClick(field, Qt::Key_Escape);
        // The panel is at most 337 high and sits at the bottom, so it starts no higher than y =
        // 263 and the point (10, 10) hits the scrim.
        if (how == u"scrim") QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(10, 10));
        if (how == u"accept") sheet->accept();
        ASSERT_EQ(finished.count(), 1) << c.how;
        EXPECT_EQ(finished.first().first().toInt(), c.expected) << c.how;
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 1000)) << "deletes itself";
    }
}

TEST(ModalSheet, GoesWithTheScreenThatOpenedIt) {
    QWidget window;
    window.resize(800, 600);
    auto* screen = new QWidget(&window);
    window.show();
    QPointer<ui::ModalSheet> sheet = new ui::ModalSheet(screen);
    QSignalSpy finished(sheet.data(), &ui::ModalSheet::finished);
    sheet->open();
    ASSERT_TRUE(sheet->isVisible());
    // The sheet was given the screen, not the window, and must follow it without any further call.
    // Whoever waits for finished still gets an answer, 0, the same as for Escape.
    delete screen;  // the route changed: the screen is gone
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 1000)) << "the sheet goes too";
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 0);
}

TEST(ModalSheet, FullHeightMayFillTheWindow) {
    QWidget window;
    window.resize(800, 400);
    window.show();
    // The true lifts the 9/16 limit, so content 1000 high is held back only by the window's own
    // height of 400.
    auto* sheet = new ui::ModalSheet(&window, true);
    auto* tall = new QWidget();
    tall->setMinimumHeight(1000);
    sheet->contentLayout()->addWidget(tall);
    sheet->open();
    EXPECT_EQ(sheet->panel()->height(), 400);
    sheet->reject();
}

TEST(ModalSheet, FollowsContentThatGrowsAndShrinksWhileOpen) {
    QWidget window;
    window.resize(800, 900);
    window.show();
    auto* sheet = new ui::ModalSheet(&window, true);
    auto* part = new QWidget();
    part->setFixedHeight(100);
    sheet->contentLayout()->addWidget(part);
    sheet->open();
    // Only differences from this height are compared, so the test does not depend on what the
    // panel adds around its content.
    const int before = sheet->panel()->height();
    part->setFixedHeight(400);
    // The part grows from 100 to 400, so the panel must gain 300. The new height is awaited
    // because a layout passes on a child's size change through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->panel()->height() == before + 300; }, 1000))
        << sheet->panel()->height() << " instead of " << before + 300;
    // The lower edge stays where it was, so the panel grows upwards.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1);
    part->setFixedHeight(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->panel()->height() == before; }, 1000));
    sheet->reject();
}

// Runs confirm() and answers it with `answer` once the dialog shows.
std::optional<bool> answerConfirm(const std::function<void(ui::AppDialog*)>& answer) {
    QWidget parent;
    parent.show();
    std::optional<bool> result;
    // The captures live in this lambda object, not in the coroutine, so run has to exist until the
    // task is done; it does, as the function waits for the task before it returns.
    auto run = [&]() -> QCoro::Task<void> {
        result = co_await ui::confirm(&parent, {.title = QStringLiteral("Spalte löschen"),
                                               .message = QStringLiteral("Notiz"),
                                               .cancelLabel = QStringLiteral("Abbrechen"),
                                               .confirmLabel = QStringLiteral("Löschen"),
                                               .danger = true});
    };
    // A QCoro task starts running at once, up to its first suspension; the task object is kept to
    // see below when it ends.
    auto task = run();
    ui::AppDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = parent.findChild<ui::AppDialog*>();
        return dialog && dialog->isVisible();
    }, 1000);
    EXPECT_TRUE(shown);
    // With no dialog there is nothing to act on, and the failed expectation above has already
    // marked the test.
    if (!dialog) return std::nullopt;
    // An answer that closes the dialog sets result during the wait that follows. If the dialog
    // stays open, the wait runs out after 200 ms and result stays empty.
    answer(dialog);
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 200);
    // A question left open ends with its parent: let the task finish while
    // what it writes to still exists.
    const std::optional<bool> answered = result;
    // Deleting an open dialog makes confirm() answer false, so the answer was copied beforehand;
    // otherwise an unanswered question would look like a no. If the dialog is already gone,
    // findChild gives null and the delete does nothing.
    delete parent.findChild<ui::AppDialog*>();
    (void)QTest::qWaitFor([&] { return task.isReady(); }, 1000);
    return answered;
}

// Searches all descendants and returns the first button whose whole text matches, or null if there
// is none.
QPushButton* buttonWithText(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(Confirm, OnlyTheFilledButtonAnswersYes) {
    EXPECT_EQ(answerConfirm([](ui::AppDialog* d) {
                  QPushButton* yes = buttonWithText(d, QStringLiteral("Löschen"));
                  // A failed ASSERT returns from this lambda only, which must therefore return
                  // void. answerConfirm then goes on and returns no answer, so the outer
                  // comparison fails too.
                  ASSERT_TRUE(yes);
                  EXPECT_EQ(yes->property("variant").toByteArray(), "filled");
                  QTest::mouseClick(yes, Qt::LeftButton);
              }),
              std::optional<bool>(true));
    EXPECT_EQ(answerConfirm([](ui::AppDialog* d) {
                  QTest::mouseClick(buttonWithText(d, QStringLiteral("Abbrechen")), Qt::LeftButton);
              }),
              std::optional<bool>(false));
    EXPECT_EQ(answerConfirm([](ui::AppDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), std::optional<bool>(false));
    EXPECT_EQ(answerConfirm([](ui::AppDialog* d) { d->close(); }), std::optional<bool>(false));
    // The empty optional means the dialog was still open after the wait, which sets it apart from
    // the false of a cancelled question.
    EXPECT_EQ(answerConfirm([](ui::AppDialog* d) { QTest::keyClick(d, Qt::Key_Return); }), std::optional<bool>())
        << "Enter alone does not answer";
}

// The colours an icon paints with, ignoring the soft edges of its glyph.
QSet<QRgb> iconColours(const QPushButton& button) {
    const QImage image = button.icon().pixmap(QSize(24, 24)).toImage();
    QSet<QRgb> colours;
    // Pixels on a smoothed edge have an alpha below 255 and are skipped; the solid ones go into a
    // set, so a glyph in one colour gives one entry. Full alpha is also what QColor::rgb()
    // returns, so the entries compare directly with theme colours.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y) | 0xff000000u);
    return colours;
}

TEST(Buttons, ADestructiveButtonsIconTakesTheColourOfItsText) {
    const ui::ColorScheme& c = ui::Theme::of().colorScheme;
    for (const auto& [variant, expected] : {std::pair{ui::ButtonVariant::text, c.error.rgb()},
                                            std::pair{ui::ButtonVariant::filled, c.onError.rgb()}}) {
        // The button is made without a parent, so the test has to own and delete it.
        std::unique_ptr<QPushButton> button(ui::makeButton(variant, QStringLiteral("Weg"), QStringLiteral("block")));
        ui::setDanger(button.get(), true);
        const QSet<QRgb> colours = iconColours(*button);
        // An empty set would mean that no solid pixel was drawn, so there would be no colour to
        // judge.
        ASSERT_FALSE(colours.isEmpty());
        // Comparing whole sets also fails if a second solid colour is left in the icon.
        EXPECT_EQ(colours, QSet<QRgb>{expected}) << int(variant);
    }
    std::unique_ptr<QPushButton> plain(ui::makeButton(ui::ButtonVariant::text, QStringLiteral("Los"), QStringLiteral("block")));
    EXPECT_FALSE(iconColours(*plain).contains(c.error.rgb())) << "other buttons keep their own colour";
}

TEST(SegmentedButton, OneSegmentSelectedAtATime) {
    ui::SegmentedButton seg({{QStringLiteral("Tabelle"), {}}, {QStringLiteral("Karten"), {}}});
    // Selected before the spy exists, so that only the click is counted.
    seg.setSelected(0);
    seg.show();
    QSignalSpy changed(&seg, &ui::SegmentedButton::selectionChanged);
    QTest::mouseClick(seg.segment(1), Qt::LeftButton);
    EXPECT_EQ(seg.selected(), 1);
    EXPECT_FALSE(seg.segment(0)->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 1);
    EXPECT_EQ(seg.segment(1)->accessibleName(), u"Karten");
}

TEST(SegmentedButton, WithoutCheckmarkTheSelectedSegmentKeepsOnlyItsIcon) {
    ui::SegmentedButton plain({{QStringLiteral("Passwort"), {}}, {QStringLiteral("Code"), {}}});
    plain.setSelected(0);
    // The width with the tick in place, used as the measure for both checks below.
    const int ticked = plain.segment(0)->sizeHint().width();
    plain.setShowCheckmark(false);
    EXPECT_LT(plain.segment(0)->sizeHint().width(), ticked) << "no room for a tick any more";

    ui::SegmentedButton withIcons({{QStringLiteral("Passwort"), QStringLiteral("lock")}, {QStringLiteral("Code"), {}}});
    withIcons.setSelected(0);
    withIcons.setShowCheckmark(false);
    // Both segments have the same label, so equal widths mean that the icon takes exactly the room
    // the tick had.
    EXPECT_EQ(withIcons.segment(0)->sizeHint().width(), ticked) << "the icon keeps its room";
}

TEST(Controls, SwitchAndFilterChipToggle) {
    ui::Switch sw;
    sw.show();
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isChecked());
    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_FALSE(sw.isChecked());

    ui::Chip chip(QStringLiteral("Alle"));
    chip.setCheckable(true);
    chip.show();
    // Measured while the chip is unchecked, since checking it adds the tick.
    const int plainWidth = chip.sizeHint().width();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(chip.isChecked());
    EXPECT_GT(chip.sizeHint().width(), plainWidth) << "the tick takes room";
}

}  // namespace

TEST(Confirm, ADialogWhoseParentGoesAwayAnswersNo) {
    auto parent = std::make_unique<QWidget>();
    parent->show();
    std::optional<bool> result;
    // The parent and the result come in as parameters, which the coroutine keeps in its own frame,
    // so it does not rely on captures held by the lambda. The result itself is only referred to
    // and must outlive the task.
    auto run = [](QWidget* p, std::optional<bool>& out) -> QCoro::Task<void> {
        out = co_await ui::confirm(p, {.title = QStringLiteral("Spalte löschen"),
                                       .cancelLabel = QStringLiteral("Abbrechen"),
                                       .confirmLabel = QStringLiteral("Löschen")});
    };
    auto task = run(parent.get(), result);
    // The dialog has to exist before the parent goes, or the test would not reach the case of an
    // open question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent->findChild<ui::AppDialog*>() != nullptr; }, 1000));
    // This deletes the dialog as the parent's child while the coroutine waits on it. The coroutine
    // must still resume and write false, or its caller would wait for ever.
    parent.reset();  // the window closes with the question still open
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    EXPECT_EQ(result, std::optional<bool>(false));
}

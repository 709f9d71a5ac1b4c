/*
 * Checks the look and layout of the shared frame widgets: pills, cards and their shadows, page
 * headers, page insets, empty states, choice grids, the wizard frame and the scrolling page. Most
 * tests build a widget from an options struct, give it a size on either side of a layout limit,
 * and read back geometry, colours or state. The shadow tests go further and compare pixels or
 * count the helper widgets that a card places in its page. The fixture applies the light theme
 * first, because expected colours and fonts are taken from it; the division and wheel tests do
 * without the fixture.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/choice_grid.h"
#include "core/widgets/dashed_box.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/wizard_scaffold.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <QSpacerItem>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class Widgets : public ::testing::Test {
protected:
    void SetUp() override { ui::Theme::apply(AppTheme::light()); }
};

TEST_F(Widgets, PillTonesTakeTheirRoles) {
    for (const ui::ThemeData& t : {AppTheme::light(), AppTheme::dark()}) {
        const ui::ColorScheme& s = t.colorScheme;
        struct Row {
            PillTone tone;
            QColor bg, fg;
        };
        for (const Row& r : {Row{PillTone::neutral, s.surfaceContainerHigh, s.onSurfaceVariant},
                             Row{PillTone::accent, s.secondaryContainer, s.onSecondaryContainer},
                             Row{PillTone::success, s.tertiaryContainer, s.onTertiaryContainer},
                             Row{PillTone::danger, s.errorContainer, s.onErrorContainer}}) {
            // The colours come from the scheme passed in and not from the applied theme, which is
            // why the dark scheme can be checked while the light theme is active.
            const PillColors c = pillColors(r.tone, s);
            EXPECT_EQ(c.background, r.bg) << int(r.tone);
            EXPECT_EQ(c.foreground, r.fg) << int(r.tone);
        }
    }
}

TEST_F(Widgets, PillWithLongLabelEndsInEllipsis) {
    AppPill pill({.label = QStringLiteral("Ein sehr langer Pillentext, der niemals passt"), .tone = PillTone::accent});
    // The minimum has to be smaller than the preferred width, or a layout could never squeeze the
    // pill far enough to shorten its label.
    EXPECT_LT(pill.minimumSizeHint().width(), pill.sizeHint().width());
    pill.resize(120, pill.sizeHint().height());
    // 0x2026 is the single ellipsis character, not three dots. Only the shown text is cut; the
    // label stays whole, so the full text returns at the preferred size below.
    EXPECT_TRUE(pill.shownText().endsWith(QChar(0x2026)));
    pill.resize(pill.sizeHint());
    EXPECT_EQ(pill.shownText(), pill.label());
    AppPill mono({.label = QStringLiteral("12"), .mono = true});
    EXPECT_EQ(mono.textStyle().weight, 600);
    EXPECT_EQ(mono.textStyle().family, MonoTextStyle::mono(AppTheme::light().textTheme).family);
    EXPECT_DOUBLE_EQ(mono.textStyle().size, 12);
}

TEST_F(Widgets, CardReactsToPressesOnlyWithOnTap) {
    AppCard still({.child = new QWidget()});
    still.resize(200, 80);
    still.show();
    QTest::mousePress(&still, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_FALSE(still.rippleActive());
    QTest::mouseRelease(&still, Qt::LeftButton, {}, QPoint(50, 40));
    // A card without a tap action also stays out of the tab order, so keyboard users do not stop
    // at something that does nothing.
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);

    int taps = 0;
    AppCard card({.child = new QWidget(), .onTap = [&] { ++taps; }});
    card.resize(200, 80);
    card.show();
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(50, 40));
    // Has to be read between press and release, while the button is still held down.
    EXPECT_TRUE(card.rippleActive());
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_EQ(taps, 1);
    // The Return key runs the same action as a click, so the count goes from 1 to 2.
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    EXPECT_DOUBLE_EQ(card.radius(), 16);
    AppCard rounder({.radius = 12});
    EXPECT_DOUBLE_EQ(rounder.radius(), 12);
    EXPECT_EQ(card.contentLayout()->contentsMargins(), QMargins(16, 16, 16, 16));
}

// The blur's mean of a box: every sum a box of up to 255 pixels can reach,
// for every box width, and the ends of the promised range.
TEST(FloorDivision, RoundsDownAsIntegerDivisionDoes) {
    // A box d pixels wide, with values of at most 255 each, sums to at most 255 * d, which is the
    // upper end of the inner loop. For the widest box that is 255 * 255 = 65025.
    for (quint32 d = 1; d <= 255; ++d) {
        const card_shadow::FloorDivision divide(d);
        for (quint32 n = 0; n <= 255 * d; ++n) {
            if (divide(n) != n / d) {
                // Stops at the first wrong result, since a bad divisor could otherwise report
                // thousands of failures.
                ADD_FAILURE() << n << " / " << d << " gave " << divide(n);
                return;
            }
        }
    }
    // These divisors are too large for a full sweep, so the values around the first step and at
    // the top are taken. For 1000 that means 999 gives 0, 1000 and 1001 give 1, and 65535 gives
    // 65.
    for (quint32 d : {256u, 1000u, 4097u, 65535u}) {
        const card_shadow::FloorDivision divide(d);
        for (quint32 n : {0u, d - 1, d, d + 1, 65534u, 65535u}) EXPECT_EQ(divide(n), n / d) << n << " / " << d;
    }
}

// The shadow painted from its cached pieces is, pixel for pixel, the shadow drawn and blurred
// in full, for cards shorter and longer than the stretched pieces on either side, and painting the
// shadow of a very tall card keeps no more than a short card's.
TEST_F(Widgets, CardShadowPiecesMatchTheFullDrawingAtEverySize) {
    struct Case {
        QSize size;
        qreal radius;
    };
    // The sizes include one that is shorter than two corner radii (20 against 2 * 16) and
    // neighbours such as 111, 112 and 113, where a seam that is off by one pixel would show.
    for (const Case& c : {Case{{600, 900}, 16}, Case{{90, 400}, 12}, Case{{400, 60}, 16}, Case{{30, 20}, 16},
                          Case{{111, 111}, 16}, Case{{112, 113}, 16}, Case{{1180, 240}, 8}}) {
        const QImage full = card_shadow::paintedInFull(c.size, c.radius);
        // A new QImage holds undefined pixels, so it is cleared before painting. Size and format
        // have to agree with the full drawing for the comparison to mean anything.
        QImage pieces(full.size(), QImage::Format_ARGB32_Premultiplied);
        pieces.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // comparison.
            QPainter p(&pieces);
            // The image has a margin of the shadow's extent around the card, so the card itself
            // starts at that offset and not at 0, 0.
            card_shadow::paint(p, QRect(QPoint(card_shadow::extent, card_shadow::extent), c.size), c.radius);
        }
        EXPECT_EQ(pieces, full) << c.size.width() << " x " << c.size.height() << ", radius " << c.radius;
    }

    // A card 60,000 high in a page, light theme: its shadow paints what is in view and adds no
    // more than one small piece to what is kept.
    const qsizetype keptBefore = card_shadow::cachedBytes();
    QScrollArea area;
    auto* page = new QWidget();
    // The page paints its own background, which gives the pixels beyond the shadow a plain colour
    // to compare with.
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    auto* card = new AppCard({});
    card->setFixedHeight(60000);
    column->addWidget(card);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(800, 600);
    area.show();
    QTest::qWait(10);
    // At the end of the scroll range the 40 pixel bottom margin of the page is in view, and with
    // it the lower edge of the card and the shadow below it.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QImage shown(area.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    area.render(&shown);
    // The limit is 256 KiB. A picture of the whole shadow, 700 by 60,000 pixels at four bytes
    // each, would take 168 million bytes, so a cache that grows with the card's height fails here.
    EXPECT_LT(card_shadow::cachedBytes() - keptBefore, 256 * 1024);
    // Just below the card's bottom edge, in the middle, the wide layer's shadow darkens the page;
    // past its reach (offset 8 and blur 30) the page shows as it is.
    auto onPage = [&](int below) {
        const QPoint at = card->mapTo(area.viewport(), QPoint(card->width() / 2, card->height() + below));
        // The picture was taken of the whole scroll area, so a point in the viewport has to be
        // moved into the area's coordinates first.
        return shown.pixelColor(area.viewport()->mapTo(&area, at));
    };
    // The offset and blur reach 8 + 30 = 38 pixels below the card. Row 39 is therefore past the
    // shadow, and it is also the last row of the page's 40 pixel margin, so a larger number would
    // leave the page.
    EXPECT_LT(onPage(6).lightness(), onPage(39).lightness());
}

// Cards in a holder that moves to another page: every shadow moves with them into the new page,
// and goes when its card goes.
TEST_F(Widgets, CardShadowsMoveWithTheirHolderToAnotherPage) {
    // A shadow is recognised as a direct child of the page that lets mouse events through and is
    // not a card. Any other such child added to these pages would be counted too.
    auto shadowsIn = [](QWidget& page) {
        int n = 0;
        for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && !qobject_cast<AppCard*>(w)) ++n;
        return n;
    };
    QWidget first, second;
    for (QWidget* page : {&first, &second}) {
        page->setAutoFillBackground(true);
        page->resize(400, 400);
        (new QVBoxLayout(page))->setContentsMargins(40, 40, 40, 40);
    }
    auto* holder = new QWidget();
    auto* inner = new QVBoxLayout(holder);
    for (int i = 0; i < 3; ++i) inner->addWidget(new AppCard({}));
    first.layout()->addWidget(holder);
    first.show();
    second.show();
    // Gives the event loop time to lay the pages out before the shadows are counted.
    QTest::qWait(10);
    EXPECT_EQ(shadowsIn(first), 3);
    EXPECT_EQ(shadowsIn(second), 0);

    second.layout()->addWidget(holder);  // takes it from the first page
    // Qt hides a widget when it gets a new parent, so the holder is shown again explicitly.
    holder->show();
    QTest::qWait(10);
    EXPECT_EQ(shadowsIn(first), 0);
    EXPECT_EQ(shadowsIn(second), 3);

    // The count follows without running the event loop, so the shadow has to go together with its
    // card and not through a delayed delete.
    delete inner->itemAt(0)->widget();
    EXPECT_EQ(shadowsIn(second), 2);
    // Deletes the two remaining cards as children of the holder, and both of their shadows have to
    // leave the page with them.
    delete holder;
    EXPECT_EQ(shadowsIn(second), 0);
}

TEST_F(Widgets, CardShadowFollowsTheCardInsideItsSurface) {
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(400, 300);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(40, 40, 40, 40);
    auto* holder = new QWidget();
    auto* inner = new QVBoxLayout(holder);
    // Without margins the holder fits tightly around the card and leaves no room for a shadow, so
    // the shadow has to be placed further out, in the page.
    inner->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard({});
    inner->addWidget(card);
    column->addWidget(holder);
    page.show();
    QTest::qWait(10);
    // The shadow lives in the page (which has room around the card), under it.
    QWidget* shadow = nullptr;
    for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != holder && w->testAttribute(Qt::WA_TransparentForMouseEvents)) shadow = w;
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->isVisible());
    // The card's corner is mapped into the page because the shadow's geometry is given in page
    // coordinates, while the card's own position is relative to the holder.
    EXPECT_TRUE(shadow->geometry().contains(QRect(card->mapTo(&page, QPoint(0, 0)), card->size())));
    card->hide();
    // Checked directly after hiding, so the shadow must react at once and not at the next layout
    // pass.
    EXPECT_FALSE(shadow->isVisible());
}

// Needs a widget that already has a layout; an empty layout gives null.
QLayoutItem* firstItem(QWidget* w) { return w->layout()->itemAt(0); }

TEST_F(Widgets, HeaderLaysOutInOneRowFrom760) {
    int backs = 0;
    PageHeader header({.title = new ui::Text(QStringLiteral("Titel"), ui::TextRole::headlineSmall),
                       .onBack = [&] { ++backs; },
                       .actions = {ui::makeButton(ui::ButtonVariant::filled, QStringLiteral("Neu"))}});
    header.resize(760, 60);
    header.show();
    // One row: the header's layout holds a single row with everything in it.
    const auto titleBesideActions = [&] {
        // In one-row form the root layout holds exactly one entry, a horizontal row. The stacked
        // form fails one of the two conditions.
        return header.layout()->count() == 1 && qobject_cast<QHBoxLayout*>(firstItem(&header)->layout());
    };
    EXPECT_TRUE(header.isOneRow());
    EXPECT_TRUE(titleBesideActions());
    // Switching back and forth inside resize events keeps the widget's one layout alive, which
    // Qt goes on using after the event.
    QLayout* const root = header.layout();
    // One pixel under the limit of 760. The header is visible, so the resize event is handled
    // inside this call and the new arrangement can be read on the next line.
    header.resize(759, 60);
    EXPECT_FALSE(header.isOneRow());
    EXPECT_FALSE(titleBesideActions());
    EXPECT_EQ(header.layout(), root);
    header.resize(1000, 60);
    EXPECT_TRUE(titleBesideActions());
    EXPECT_TRUE(header.isOneRow());
    ASSERT_TRUE(header.backButton());
    EXPECT_TRUE(header.backButton()->toolTip().isEmpty()) << "no tooltip given: an empty one";
    QTest::mouseClick(header.backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // No close action was given, so the button is not created at all, rather than created and
    // hidden.
    EXPECT_EQ(header.closeButton(), nullptr);
}

TEST_F(Widgets, CompactHeaderWithoutTopRowStillStartsWithTheGap) {
    PageHeader bare({.title = new ui::Text(QStringLiteral("Titel"))});
    bare.resize(500, 60);
    bare.show();
    ASSERT_FALSE(bare.isOneRow());
    QLayoutItem* first = firstItem(&bare);
    // spacerItem() gives null for widgets and nested layouts, so this both checks the kind of
    // entry and guards the next line.
    ASSERT_TRUE(first->spacerItem());
    EXPECT_EQ(first->spacerItem()->sizeHint().height(), 8);

    // A close action is enough to need a top row, and that row then takes the place of the 8 pixel
    // gap as the first entry.
    PageHeader full({.title = new ui::Text(QStringLiteral("Titel")), .onClose = [] {}});
    full.resize(500, 60);
    full.show();
    EXPECT_TRUE(firstItem(&full)->layout()) << "the row with the close button comes first";
    ASSERT_TRUE(full.closeButton());
}

TEST_F(Widgets, DashesAreSixLongWithGapsOfFive) {
    using Intervals = QList<QPair<qreal, qreal>>;
    // A dash and a gap make a period of 11, so dashes start at 0, 11 and 22. A line of 20 ends
    // before the third start; a line of 25 cuts the third dash from 28 back to 25. At exactly 11
    // the second dash would have no length, so it is left out.
    EXPECT_EQ(dashIntervals(20), (Intervals{{0, 6}, {11, 17}}));
    EXPECT_EQ(dashIntervals(25), (Intervals{{0, 6}, {11, 17}, {22, 25}}));
    EXPECT_EQ(dashIntervals(11), (Intervals{{0, 6}}));
    EXPECT_TRUE(dashIntervals(0).isEmpty());
}

TEST_F(Widgets, PageInsetsFollowTheWindowWidth) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new PageBody(new QWidget());
    auto* panel = new ModulePanel({.body = new QWidget()});
    layout->addWidget(body);
    layout->addWidget(panel);
    window.resize(1000, 600);
    window.show();
    // QMargins lists left, top, right, bottom. In the wide window the body and the panel differ
    // only in the bottom inset, 32 against 16; in the narrow one below both end without a bottom
    // inset.
    EXPECT_EQ(body->insets(), QMargins(24, 16, 24, 32));
    EXPECT_EQ(panel->frame()->insets(), QMargins(24, 16, 24, 16));
    EXPECT_EQ(body->maxWidth(), 1280);
    EXPECT_EQ(panel->frame()->maxWidth(), 1320);
    window.resize(700, 600);
    EXPECT_EQ(body->insets(), QMargins(16, 16, 16, 0));
    EXPECT_EQ(panel->frame()->insets(), QMargins(16, 16, 16, 0));
    // A maximum width given in the options replaces the panel's default of 1320.
    ModulePanel narrow({.body = new QWidget(), .maxWidth = 760});
    EXPECT_EQ(narrow.frame()->maxWidth(), 760);
}

TEST_F(Widgets, PageBodyCentresAtMostItsMaximumWidth) {
    auto* child = new QWidget();
    PageBody body(child);
    body.resize(1600, 400);
    body.show();
    QTest::qWait(5);
    // The maximum of 1280 includes the insets, so the child gets 1280 - 2 * 24 = 1232. The spare
    // 1600 - 1280 = 320 is split evenly, which puts the child at 160 + 24 = 184.
    EXPECT_EQ(child->width(), 1280 - 48);
    EXPECT_EQ(child->mapTo(&body, QPoint(0, 0)).x(), (1600 - 1280) / 2 + 24);
}

TEST_F(Widgets, EmptyStateHidesAMissingTitle) {
    EmptyState empty({.icon = QStringLiteral("inbox"), .message = QStringLiteral("Nichts da")});
    empty.show();
    // The title widget exists even without a title and is only hidden, so that a title set later
    // can show it. The state has to be shown first, because isVisible() is false for children of a
    // hidden window.
    EXPECT_FALSE(empty.titleText()->isVisible());
    EXPECT_EQ(empty.message(), u"Nichts da");
    empty.setTitle(QStringLiteral("Leer"));
    EXPECT_TRUE(empty.titleText()->isVisible());
}

TEST_F(Widgets, ChoiceGridColumnsAndTileWidths) {
    // Gaps of 8 are taken off before dividing: (459 - 8) / 2 = 225.5 and (460 - 16) / 3 = 148. The
    // step from two to three columns lies between these two widths.
    EXPECT_DOUBLE_EQ(choiceTileWidth(459, 2), 225.5);
    EXPECT_DOUBLE_EQ(choiceTileWidth(460, 3), 148);
    QStringList chosen;
    ChoiceGrid grid({.options = {{QStringLiteral("Maler"), QStringLiteral("format_paint")},
                                 {QStringLiteral("Bau"), QStringLiteral("construction")},
                                 {QStringLiteral("Elektro"), QStringLiteral("bolt")}},
                     .selected = QStringLiteral("Keins"),
                     .onSelect = [&](const QString& label) { chosen.append(label); }});
    grid.resize(459, grid.heightForWidth(459));
    grid.show();
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.tiles()[1]->x(), 234);  // 225.5 + 8, rounded
    // With two columns the third tile wraps, so it starts one tile height and one gap down.
    EXPECT_EQ(grid.tiles()[2]->y(), grid.tiles()[0]->height() + 8);
    grid.resize(460, grid.heightForWidth(460));
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(grid.tiles()[0]->width(), 148);
    for (auto* tile : grid.tiles()) EXPECT_FALSE(tile->isChecked()) << "no label equals the selection";
    // A click only reports the label. The tile stays unchecked until the owner passes the
    // selection back with setSelected, as the lines below show.
    QTest::mouseClick(grid.tiles()[1], Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Bau")});
    EXPECT_FALSE(grid.tiles()[1]->isChecked()) << "the screen decides";
    grid.setSelected(QStringLiteral("Bau"));
    EXPECT_TRUE(grid.tiles()[1]->isChecked());
}

// Options for a four-step wizard without a back action, an error or a secondary button, so that
// each test adds only what it is about. The current step counts from 0, so 3 is the last one.
WizardScaffold::Options step(int current, bool busy = false) {
    return {.stepLabel = QStringLiteral("Schritt"),
            .title = QStringLiteral("Titel"),
            .subtitle = QStringLiteral("Text"),
            .body = nullptr,
            .stepCount = 4,
            .currentStep = current,
            .primaryLabel = QStringLiteral("Weiter"),
            .onPrimary = [] {},
            .backLabel = QStringLiteral("Zurück"),
            .busy = busy};
}

TEST_F(Widgets, WizardSegmentsBackButtonAndBusyState) {
    const ui::ColorScheme s = AppTheme::light().colorScheme;
    WizardScaffold wizard(step(0));
    wizard.resize(700, 800);
    wizard.show();
    // Segments up to and including the current step take the primary colour: step 0 colours one of
    // the four, step 3 below colours them all.
    EXPECT_EQ(wizard.segments()->segmentColors(), (QList<QColor>{s.primary, s.outline, s.outline, s.outline}));
    EXPECT_FALSE(wizard.backButton()->isVisible()) << "no back action: no back button";
    EXPECT_FALSE(wizard.errorText()->isVisible());

    auto last = step(3);
    last.onBack = [] {};
    last.error = QStringLiteral("Fehler");
    // The same wizard takes new options while it is shown, so the back button and the error text
    // have to appear without building a new widget.
    wizard.setOptions(last);
    EXPECT_EQ(wizard.segments()->segmentColors(), (QList<QColor>(4, s.primary)));
    EXPECT_TRUE(wizard.backButton()->isVisible());
    EXPECT_TRUE(wizard.errorText()->isVisible());

    int pressed = 0;
    auto* top = ui::makeButton(ui::ButtonVariant::text, QStringLiteral("Später"));
    auto busy = step(1, true);
    busy.onBack = [] {};
    busy.onPrimary = [&] { ++pressed; };
    busy.secondaryLabel = QStringLiteral("Überspringen");
    busy.onSecondary = [] {};
    busy.topAction = top;
    wizard.setOptions(busy);
    EXPECT_FALSE(wizard.primaryButton()->isEnabled());
    // While busy the label gives way to the spinner, and the label has to come back once the work
    // is done.
    EXPECT_TRUE(wizard.primaryButton()->text().isEmpty());
    EXPECT_TRUE(wizard.spinner()->isVisible());
    EXPECT_EQ(wizard.spinner()->width(), 18);
    EXPECT_FALSE(wizard.backButton()->isEnabled());
    EXPECT_FALSE(wizard.secondaryButton()->isEnabled());
    EXPECT_TRUE(top->isEnabled()) << "the top action keeps the state the screen gave it";
    // The click goes to a disabled button, so the counter has to stay at 0.
    QTest::mouseClick(wizard.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 0);

    busy.busy = false;
    // The same options go in again with only the busy flag changed, so the wizard is handed a top
    // action that it already holds.
    wizard.setOptions(busy);
    EXPECT_EQ(wizard.primaryButton()->text(), u"Weiter");
    EXPECT_FALSE(wizard.spinner()->isVisible());
    QTest::mouseClick(wizard.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

}  // namespace

TEST(PageScroll, TheWheelScrollsThePageOverADropDownOrSpinBoxWithoutFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QScrollArea* scroll = makeVerticalScroll(&window);
    layout->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* combo = new QComboBox(content);
    for (int day = 1; day <= 28; ++day) combo->addItem(QString::number(day) + QStringLiteral("."));
    auto* spin = new QSpinBox(content);
    spin->setRange(0, 100);
    auto* other = new QPushButton(QStringLiteral("x"), content);
    column->addWidget(combo);
    column->addWidget(spin);
    column->addWidget(other);
    // Makes the content far taller than the 300 pixel window, or the scroll bar would have no
    // range to move in.
    column->addSpacing(3000);
    scroll->setWidget(content);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Focus only works in an active window, and the last part of this test depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Puts the focus on the button so that neither the drop-down nor the spin box has it by
    // chance.
    other->setFocus();

    const auto wheel = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // An angle delta of -120 is one notch of a common wheel, turned down. The event is sent to
        // the widget itself, and when the widget ignores it Qt offers it to the parents, which is
        // how it can reach the scroll area.
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &event);
    };
    QScrollBar* bar = scroll->verticalScrollBar();
    wheel(combo);
    EXPECT_EQ(combo->currentIndex(), 0) << "the day stays";
    EXPECT_GT(bar->value(), 0) << "the page scrolled";
    // Kept because the page has already moved: the spin box check has to show a further move, not
    // just a position above 0.
    const int scrolled = bar->value();
    wheel(spin);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_GT(bar->value(), scrolled);

    // With the focus, the wheel changes the value.
    bar->setValue(0);
    combo->setFocus();
    wheel(combo);
    // One notch down moves the focused drop-down from entry 0 to entry 1.
    EXPECT_EQ(combo->currentIndex(), 1);
}

/*
 * Drives the design panel of the invoice editor with clicks and slider moves and checks the
 * designs it hands to its owner. The fixture plays that owner: it records each change and gives it
 * straight back to the panel, so the next click builds on the last result. A last test, run only
 * on request, saves pictures of the panel and of the position editor.
 */
#include "features/invoices/presentation/invoice_design_panel.h"
#include "features/invoices/presentation/position_editor.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "ui/controls.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSlider>
#include <QTest>

using namespace Qt::StringLiterals;

namespace invoice_design_panel_test {
namespace {

class InvoiceDesignPanelTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Theme::apply(AppTheme::light()); }

    // A panel whose owner takes every change back, as the editor does.
    InvoiceDesignPanel* open(DocumentDesign design, const AppL10n& l10n = AppL10nDe()) {
        container = std::make_unique<state::ProviderContainer>(
            state::ContainerOptions{.overrides = {appL10nProvider.overrideWithValue(l10n)}});
        // The callback reaches the panel through the member, which is set only after the
        // constructor returns. It therefore relies on the panel reporting nothing while it is
        // being built.
        panel = std::make_unique<InvoiceDesignPanel>(*container, design, [this](const DocumentDesign& d) {
            changes.append(d);
            panel->setDesign(d);
        });
        panel->resize(420, 600);
        panel->show();
        return panel.get();
    }

    // Declared before the panel and so destroyed after it, as the panel is built on this
    // container.
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<InvoiceDesignPanel> panel;
    QList<DocumentDesign> changes;
};

TEST_F(InvoiceDesignPanelTest, TilesAndColoursHandOnChangedCopies) {
    InvoiceDesignPanel* p = open(DocumentDesign{});
    EXPECT_TRUE(p->layoutTile(0)->isChecked());
    EXPECT_EQ(p->layoutTile(1)->text(), u"Farbband");
    EXPECT_TRUE(p->accentButton(0)->isChecked());
    EXPECT_EQ(p->accentButton(0)->toolTip(), u"#2454DA");
    EXPECT_EQ(p->accentButton(5)->toolTip(), u"#7C3AED");

    QTest::mouseClick(p->layoutTile(1), Qt::LeftButton);
    // Exactly one change, although the owner calls setDesign in answer: taking a design back must
    // not report a change again, or the two would call each other without end.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.last(), DocumentDesign{}.copyWith({.layout = u"band"_s}));
    EXPECT_TRUE(p->layoutTile(1)->isChecked());
    EXPECT_FALSE(p->layoutTile(0)->isChecked());

    QTest::mouseClick(p->accentButton(3), Qt::LeftButton);
    // Colours are written as ARGB with full opacity, so the leading FF belongs to the value
    // although the tool tips leave it out.
    EXPECT_EQ(changes.last().accent, 0xFF087F75);
    EXPECT_EQ(changes.last().layout, u"band") << "a copy of the current design";
    EXPECT_TRUE(p->accentButton(3)->isChecked());

    QTest::mouseClick(p->senderSwitch(), Qt::LeftButton);
    EXPECT_FALSE(changes.last().showSender);

    // Set by the owner and not clicked. A colour outside the offered ones is kept as it is, and no
    // button may claim it.
    p->setDesign(DocumentDesign{.accent = 0xFF123456});
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(p->accentButton(i)->isChecked()) << "no colour of the six";
}

TEST_F(InvoiceDesignPanelTest, LogoSizeSnapsToItsStopsAndWaitsWhileTheLogoIsOff) {
    InvoiceDesignPanel* p = open(DocumentDesign{});
    EXPECT_EQ(p->logoSlider()->value(), 46) << "the default sits between two stops";
    EXPECT_EQ(p->logoSizeText(), u"46");
    // The stops lie 11 apart: 28, 39, 50, 61 and 72. From 48 it is 2 to 50 and 9 to 39, so it
    // lands on 50. The untouched default of 46 is not snapped when the panel opens.
    p->logoSlider()->setValue(48);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().logoSize, 50.0);
    EXPECT_EQ(p->logoSlider()->value(), 50);
    // One step moves a whole stop, from 50 to 61, and not by a single unit.
    p->logoSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(changes.last().logoSize, 61.0);

    // Switching the logo off only locks the slider. The size stays in the design, so switching it
    // on again brings back 61.
    QTest::mouseClick(p->logoSwitch(), Qt::LeftButton);
    EXPECT_FALSE(changes.last().showLogo);
    EXPECT_FALSE(p->logoSlider()->isEnabled());
    EXPECT_EQ(p->logoSlider()->value(), 61) << "keeps its value";
    QTest::mouseClick(p->logoSwitch(), Qt::LeftButton);
    EXPECT_TRUE(p->logoSlider()->isEnabled());
    EXPECT_EQ(changes.last().logoSize, 61.0);

    // The nearest stop wins, with the turn at 33.5: 33 is 5 from 28 and 6 from 39, while 34 is the
    // other way round. A size beyond the last stop, such as 80, ends at 72.
    const std::pair<double, double> snaps[] = {{28, 28}, {33, 28}, {34, 39}, {46, 50}, {44, 39}, {72, 72}, {80, 72}};
    for (const auto& [size, stop] : snaps) EXPECT_EQ(InvoiceDesignPanel::snapLogoSize(size), stop) << size;
}

TEST_F(InvoiceDesignPanelTest, SpeaksTheAppsLanguage) {
    InvoiceDesignPanel* p = open(DocumentDesign{}, AppL10nSq());
    EXPECT_EQ(p->layoutTile(0)->text(), u"Klasike");
    EXPECT_EQ(p->layoutTile(2)->text(), u"Minimale");
    // The switches are checked by the name a screen reader would speak, which has to be translated
    // like the visible text.
    EXPECT_EQ(p->logoSwitch()->accessibleName(), u"Shfaq logon e firmës");
    EXPECT_EQ(p->senderSwitch()->accessibleName(), u"Shfaq dërguesin");
}

// Writes the panel in both themes, German and Albanian, for people to look at:
//   VELTRANO_GALLERY_DIR=/tmp/g build-tests/tests/test_features_invoices_presentation --gtest_filter='*Screenshots*'
TEST_F(InvoiceDesignPanelTest, Screenshots) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    for (auto brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        ui::Theme::apply(AppTheme::forBrightness(brightness));
        for (const AppL10n& l10n : {AppL10n(AppL10nDe()), AppL10n(AppL10nSq())}) {
            // Also replaces the container the position editors below are built on, so it has to
            // run first in each round.
            InvoiceDesignPanel* p = open(DocumentDesign{.layout = u"band"_s, .accent = 0xFF087F75}, l10n);
            p->setStyleSheet(QString());
            // Makes the widget fill its own background, so the picture shows the theme's ground
            // behind the controls.
            p->setAutoFillBackground(true);
            p->resize(360, 560);
            QTest::qWait(20);
            const QString name = u"%1/invoice-design-%2-%3.png"_s.arg(
                dir, l10n.localeName(), brightness == ui::Brightness::light ? u"light"_s : u"dark"_s);
            EXPECT_TRUE(p->grab().save(name));
            // A wide and a narrow position editor per round. With the panel that makes three
            // pictures, twelve over both themes and languages.
            for (int width : {900, 400}) {
                PositionEditor positions(
                    *container,
                    {InvoicePosition{.id = u"a"_s, .description = u"Fassade streichen"_s, .quantity = 240,
                                     .unit = u"m²"_s, .unitPrice = 18.5, .discountPercent = 5},
                     InvoicePosition{.id = u"b"_s, .description = u"Gerüst"_s, .quantity = 1, .unitPrice = 450,
                                     .vatRate = 10}},
                    [](const QList<InvoicePosition>&) {}, false);
                positions.setAutoFillBackground(true);
                positions.resize(width, 520);
                positions.show();
                QTest::qWait(20);
                EXPECT_TRUE(positions.grab().save(u"%1/positions-%2-%3-%4.png"_s.arg(
                    dir, l10n.localeName(), brightness == ui::Brightness::light ? u"light"_s : u"dark"_s,
                    QString::number(width))));
            }
        }
    }
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
}  // namespace invoice_design_panel_test

/*
 * Builds an invoice sheet as a widget and checks how it scales to a given width, how it grows with
 * its content and when it carries a footer band. Sample data goes through paperOf into the widget;
 * where drawing matters, the test resizes the widget to fit and grabs it into an image to look at
 * single pixels. The last test makes no assertion: it saves pictures for a person to look at, and
 * is skipped unless an environment variable names a folder.
 */
#include "core/theme/app_theme.h"
#include "features/print/document_builders.h"
#include "features/print/document_paper.h"
#include "support/event_loop.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// With withFooter false only the name and address are set, which is the case that must leave the
// footer band out.
Company firm(bool withFooter = true) {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.street = u"Hauptstraße 5"_s;
    c.postalCode = u"1010"_s;
    c.city = u"Wien"_s;
    if (withFooter) {
        c.phone = u"+43 1 234"_s;
        c.email = u"office@krasniqi.test"_s;
        c.iban = u"AT61 1904 3002 3457 3201"_s;
        c.vatId = u"ATU12345678"_s;
        c.invoiceFooter = u"Geschäftsführer: Arben Krasniqi"_s;
    }
    return c;
}

Invoice invoice(int positions) {
    Invoice inv{.id = u"i1"_s, .number = u"RE-2026-004"_s, .customerName = u"Hausverwaltung Venmoor GmbH"_s,
                .date = QDate(2026, 3, 5), .headerText = u"Für die Arbeiten im März danken wir Ihnen."_s,
                .footerText = u"Vielen Dank für Ihren Auftrag."_s, .discountPercent = 5};
    // Position 1 gets a blank description, so every invoice of two or more lines also lays out a
    // row without text. Positions 0, 3, 6 and so on are taxed at 10 %, the others at 20 %, which
    // gives mixed rates from two lines up.
    for (int i = 0; i < positions; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i),
                                             .description = i == 1 ? u"  "_s : u"Wände spachteln, Raum %1"_s.arg(i + 1),
                                             .quantity = 1.5 + i,
                                             .unit = u"m²"_s,
                                             .unitPrice = 18.5,
                                             .vatRate = i % 3 ? 20.0 : 10.0});
    return inv;
}

// Without a parent the caller owns the returned widget, so the tests wrap it in a unique_ptr. With
// a parent, Qt deletes it along with that parent and it must not be wrapped.
DocumentPaper* paperOf(const AppL10n& l10n, const Invoice& inv, const Company& company, QWidget* parent = nullptr) {
    auto* paper = new DocumentPaper(parent);
    paper->setContent(invoiceDocument(l10n, inv, std::nullopt), company, std::nullopt, documentColumns(l10n), l10n);
    return paper;
}

}  // namespace

TEST(DocumentPaper, ScalesDownToItsWidthAndNeverUp) {
    std::unique_ptr<DocumentPaper> paper(paperOf(AppL10nDe(), invoice(3), firm()));
    EXPECT_EQ(paper->sheetHeight(), DocumentPaper::minimumSheetHeight);
    // 1123 * 400 / 794 is 565.7, so the expected height is 566: rounding up keeps the last part of
    // a row from being cut off.
    EXPECT_EQ(paper->heightForWidth(400), int(std::ceil(1123 * 400 / 794.0)));
    EXPECT_EQ(paper->heightForWidth(1600), 1123);
    paper->resize(400, paper->heightForWidth(400));
    EXPECT_NEAR(paper->scale(), 0.5, 0.01);

    // Wider than the sheet: natural size, centred, white paper between.
    paper->resize(1200, 1123);
    EXPECT_EQ(paper->scale(), 1.0);
    const QImage image = paper->grab().toImage();
    // The sheet starts at 203, so the samples at 223 and 977 lie on the paper and the one at 173
    // lies beside it.
    const int left = (1200 - 794) / 2;
    EXPECT_EQ(image.pixelColor(left + 20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1200 - left - 20, 1100), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(left - 30, 20), QColor(Qt::white));
}

TEST(DocumentPaper, LongDocumentsGrowAndTheFooterKeepsItsRoom) {
    std::unique_ptr<DocumentPaper> shortPaper(paperOf(AppL10nDe(), invoice(3), firm()));
    std::unique_ptr<DocumentPaper> longPaper(paperOf(AppL10nDe(), invoice(60), firm()));
    EXPECT_GT(longPaper->sheetHeight(), 2000);
    EXPECT_TRUE(longPaper->hasFooterBand());

    // A footer of many lines takes more room below the content.
    Company wordy = firm();
    wordy.invoiceFooter = u"Zeile\nZeile\nZeile\nZeile\nZeile\nZeile\nZeile\nZeile\nZeile\nZeile"_s;
    std::unique_ptr<DocumentPaper> wordyPaper(paperOf(AppL10nDe(), invoice(60), wordy));
    // The footer has ten lines here instead of one, while the positions are the same, so the extra
    // height can only come from the footer.
    EXPECT_GT(wordyPaper->sheetHeight(), longPaper->sheetHeight() + 40);

    // The bottom of the grown sheet carries the band: not all white there.
    longPaper->resize(794, longPaper->heightForWidth(794));
    const QImage image = longPaper->grab().toImage();
    int inked = 0;
    // The strip leaves out the lowest 48 rows and the side margins. It holds 62 rows of 666
    // pixels, of which more than 200 must not be white.
    for (int y = image.height() - 110; y < image.height() - 48; ++y)
        for (int x = 64; x < 730; ++x) inked += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 200);
}

TEST(DocumentPaper, NameAndAddressAloneMakeNoFooterBand) {
    std::unique_ptr<DocumentPaper> paper(paperOf(AppL10nDe(), invoice(2), firm(false)));
    EXPECT_FALSE(paper->hasFooterBand());
    std::unique_ptr<DocumentPaper> full(paperOf(AppL10nDe(), invoice(2), firm(true)));
    EXPECT_TRUE(full->hasFooterBand());
}

TEST(Screenshots, DocumentPaper) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // Skipped rather than failed, so an ordinary run needs no folder and writes no pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The theme is applied before the widgets of this pass are built and shown, so they start
        // out with its colours.
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto& [l10n, code] : {std::pair{AppL10n(AppL10nDe()), u"de"_s}, std::pair{AppL10n(AppL10nSq()), u"sq"_s}}) {
            for (const int width : {1280, 600}) {
                QWidget frame;
                frame.setAutoFillBackground(true);
                auto* layout = new QVBoxLayout(&frame);
                Invoice inv = invoice(6);
                inv.design = DocumentDesign{.layout = dark ? u"band"_s : u"minimal"_s, .accent = 0xFFB91C1C};
                auto* paper = paperOf(l10n, inv, firm(), &frame);
                layout->addWidget(paper);
                // The 22 comes off the width before the height is asked for and goes back onto the
                // height, so the frame has room around the paper in both directions.
                frame.resize(width, paper->heightForWidth(width - 22) + 22);
                frame.show();
                // Pending events are handled before the grab, so that layout and painting
                // triggered by show() are done.
                testing_support::drainEvents();
                frame.grab().save(u"%1/document-paper-%2-%3-%4.png"_s.arg(dir, dark ? u"dark"_s : u"light"_s, code)
                                      .arg(width));
            }
        }
    }
}

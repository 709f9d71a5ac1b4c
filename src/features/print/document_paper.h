#pragma once

#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/customers/domain/customer.h"
#include "features/print/domain/business_document.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace pdf::detail {
class Laid;
}

// A quote or invoice shown as a sheet of paper on screen, section by
// section as the PDF prints it, without making a PDF: a white sheet 794
// wide and at least 1123 high (A4 at 96 dpi) that grows with its content,
// scaled down (never up) to the width it gets and centred at the top. Its
// height follows its width (heightForWidth). The owner pushes new values
// with setContent.
class DocumentPaper : public QWidget {
public:
    static constexpr double sheetWidth = 794;
    static constexpr double minimumSheetHeight = 1123;

    explicit DocumentPaper(QWidget* parent = nullptr);
    ~DocumentPaper() override;

    // Money is written with formatPrice in `l10n`'s language.
    void setContent(BusinessDocument document, Company company, std::optional<Customer> customer,
                    DocumentColumns columns, AppL10n l10n);

    // The document shown.
    const BusinessDocument& document() const { return document_; }
    // The sheet's height at its natural width.
    double sheetHeight() const { return sheetHeight_; }
    // Whether the firm's profile gives a footer band (more than its name and address).
    bool hasFooterBand() const { return footer_ != nullptr; }
    // How much the sheet is shrunk at the current width (1 at 794 and more).
    double scale() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusinessDocument document_;
    std::shared_ptr<const pdf::detail::Laid> content_;
    std::shared_ptr<const pdf::detail::Laid> footer_;
    double sheetHeight_ = minimumSheetHeight;
};

#pragma once

#include "core/l10n/app_l10n.h"
#include "features/invoices/domain/invoice.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class CompanyLogo;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {
class Text;
}

// Pieces of the invoice editor's form.
namespace invoice_editor {

// Items side by side in equal parts from a width of 620, else stacked.
class ResponsiveLine : public QWidget {
public:
    static constexpr int rowFrom = 620;
    explicit ResponsiveLine(QWidget* parent);
    void addItem(QWidget* item);
    bool isRow() const { return layout_->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* layout_;
};

// A date field: its label, a calendar icon and the date (short numeric form,
// monospaced; "—" when unset). Pressing it asks for a date.
class DateSlot : public QAbstractButton {
public:
    explicit DateSlot(QWidget* parent);
    void setLabel(const QString& label);
    void setDate(const AppL10n& l10n, std::optional<QDate> date);
    QString label() const { return label_; }
    QString dateText() const { return dateText_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString dateText_;
};

// The money block of an invoice: subtotal and discount (with a discount),
// net, VAT per rate, the small-business note, the total.
class Totals : public QWidget {
public:
    explicit Totals(QWidget* parent);
    void setInvoice(const AppL10n& l10n, const Invoice& invoice);
    // "label|amount" per line, the note as its text alone (tests).
    QStringList lines() const { return lines_; }

private:
    QVBoxLayout* layout_;
    QStringList lines_;
};

// The firm's letterhead: logo, name and address (or the hint to add a logo),
// the logo button and the way to the firm's profile (both only for the firm's
// owner and administrators). Hidden while the profile is not there.
class Letterhead : public QWidget {
public:
    Letterhead(state::ProviderContainer& container, QWidget* parent);
    QPushButton* logoButton() const { return logoButton_; }
    QToolButton* profileButton() const { return profile_; }
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    void setBusy(bool busy);

    state::Watcher watcher_;
    AppL10n l10n_;
    bool hasLogo_ = false;
    bool busy_ = false;
    CompanyLogo* logo_;
    ui::Text* name_;
    ui::Text* subtitle_;
    QString address_;
    QPushButton* logoButton_;
    QToolButton* profile_;
};

}  // namespace invoice_editor

#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/card_row.h"
#include "core/widgets/lazy_rows.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period.h"
#include "features/invoices/domain/invoice.h"
#include "state/container.h"

#include <QHash>
#include <QWidget>

#include <optional>

class EmptyState;
class PeriodPicker;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace ui {
class Text;
}

// The label of an invoice's status; a sent invoice past its due date in the
// danger tone.
class InvoiceStatusPill : public AppPill {
    Q_OBJECT
public:
    InvoiceStatusPill(const AppL10n& l10n, const Invoice& invoice, QWidget* parent = nullptr);
    static QString text(const AppL10n& l10n, InvoiceStatus status);
    static PillTone toneOf(const Invoice& invoice, const QDateTime& now = QDateTime::currentDateTime());
};

// The kept invoices and their sums: period, status and search applied,
// newest first.
struct InvoiceBook {
    QList<Invoice> invoices;
    double open = 0;   // sent ones, overdue included
    double paid = 0;
    double total = 0;  // all but cancelled ones

    static InvoiceBook of(const QList<Invoice>& all, Period period, std::optional<InvoiceStatus> status,
                          const QString& search, QDate today = QDate::currentDate());
};

// The firm's invoice book ("/invoices"): the sums, the period, a search over
// number, customer and reference, a status filter, one row per invoice.
class InvoicesScreen : public ListScreen {
    Q_OBJECT
public:
    class Row;
    static constexpr int oneRowFrom = 560;

    explicit InvoicesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    PeriodPicker* periodPicker() const { return period_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* statusFilter() const { return status_; }
    // The rows that exist (those near the view), in list order.
    QList<Row*> rows() const;
    // The invoices listed (period, status and search applied).
    int listedCount() const;
    // Scrolls the row of listed invoice `index` into view.
    Row* revealRow(int index);
    // "open|paid|total", formatted.
    QStringList sums() const;
    bool filterInOneRow() const;

private:
    void refresh();
    void retext(const AppL10n& l10n);

    state::Watcher watcher_;
    AppL10n l10n_;
    QList<Invoice> all_;
    Period periodValue_ = Period::thisMonth;
    std::optional<InvoiceStatus> filter_;
    QString searchText_;
    QList<ui::Text*> sumLabels_;
    QList<ui::Text*> sumValues_;
    PeriodPicker* period_;
    QWidget* filterBar_;
    QLineEdit* search_;
    QComboBox* status_;
    LazyRows<Row, Invoice>* rows_;
};

// One invoice of the book: number, customer and date, status, amount; the
// card opens the invoice's page.
class InvoicesScreen::Row : public CardRow {
    Q_OBJECT
public:
    Row(state::ProviderContainer& container, const AppL10n& l10n, const Invoice& invoice, QWidget* parent);
    const Invoice& invoice() const { return invoice_; }
    // What the row shows of an invoice: a row is made anew only when this changes.
    static QString shownKey(const Invoice& invoice, const AppL10n& l10n);
    QString customerText() const { return customer_; }
    QString amountText() const { return amount_; }
    PillTone statusTone() const;

private:
    Invoice invoice_;
    QString customer_;
    QString amount_;
    InvoiceStatusPill* pill_;
};

#pragma once

#include "core/l10n/app_l10n.h"
#include "features/customers/domain/customer.h"
#include "features/invoices/domain/invoice.h"
#include "features/offers/domain/offer.h"
#include "state/container.h"

#include <QWidget>

#include <optional>

class PageHeader;
class QStackedWidget;
class QVBoxLayout;
namespace ui {
class Text;
}

// One customer's page ("/customers/:customerId"): who it is, what the firm
// invoiced it and what is still open, how many invoices and quotes, its
// contact facts, and its four newest invoices and quotes. It writes nothing
// and follows the customer, the invoices and the quotes as they change.
class CustomerDetailScreen : public QWidget {
    Q_OBJECT
public:
    CustomerDetailScreen(state::ProviderContainer& container, QString customerId, QWidget* parent = nullptr);

    bool showsCustomer() const;
    QString titleText() const;
    // "label|value" of the four figures.
    QStringList figures() const { return figures_; }
    // "LABEL|value" of the contact facts; the empty-card text alone when none.
    QStringList facts() const { return facts_; }
    QString note() const { return note_; }
    QList<QWidget*> invoiceCards() const { return invoiceCards_; }
    QList<QWidget*> quoteCards() const { return quoteCards_; }
    QStringList quoteTitles() const { return quoteTitles_; }

    // Open: sent invoices; total: all but cancelled ones.
    static std::pair<double, double> sums(const QList<Invoice>& invoices);

private:
    void rebuild();

    state::Watcher watcher_;
    QString customerId_;
    AppL10n l10n_;
    std::optional<Customer> customer_;
    QList<Invoice> invoices_;
    QList<Offer> offers_;
    QStackedWidget* stack_;
    ui::Text* missingTitle_;
    ui::Text* missingText_;
    PageHeader* missingHeader_;
    QWidget* content_;
    QVBoxLayout* column_;
    QStringList figures_, facts_, quoteTitles_;
    QString note_;
    QList<QWidget*> invoiceCards_, quoteCards_;
};

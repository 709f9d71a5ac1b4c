#pragma once

#include "async/stream.h"
#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/customers/data/customer_watch.h"
#include "features/offers/domain/offer.h"
#include "features/print/document_pdf.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class DocumentPaper;
class PageHeader;
class QPushButton;
class QStackedWidget;
namespace ui {
class Text;
}

// One quote's page ("/offers/:offerId"): the quote as its sheet of paper,
// with edit, mail, print and close. A spinner until the quote list is
// there; an id not in it shows the no-quote text.
class OfferDetailScreen : public QWidget {
    Q_OBJECT
public:
    OfferDetailScreen(state::ProviderContainer& container, QString offerId, QWidget* parent = nullptr);

    enum class Shown { loading, missing, quote };
    Shown shown() const;
    QString titleText() const;
    QString missingText() const;
    QPushButton* editButton() const { return edit_; }
    QPushButton* mailButton() const { return mail_; }
    QPushButton* printButton() const { return print_; }
    DocumentPaper* paper() const { return paper_; }

    // The quote's PDF; none while the firm's profile has not arrived.
    std::optional<DocumentPdf> documentPdf() const;

    QCoro::Task<void> mail();
    QCoro::Task<void> print();

private:
    void refresh();
    void showMessage(const QString& text);

    state::Watcher watcher_;
    QString offerId_;
    AppL10n l10n_;
    bool listLoaded_ = false;
    std::optional<Offer> offer_;
    std::optional<Company> company_;
    CustomerWatch customer_;
    bool busy_ = false;

    QStackedWidget* stack_;
    ui::Text* missing_;
    ui::Text* title_;
    ui::Text* subtitle_;
    PageHeader* header_;
    QPushButton* edit_;
    QPushButton* mail_;
    QPushButton* print_;
    QPushButton* close_;
    DocumentPaper* paper_;
};

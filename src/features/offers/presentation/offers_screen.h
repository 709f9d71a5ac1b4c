#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/card_row.h"
#include "core/widgets/lazy_rows.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period.h"
#include "features/offers/domain/offer.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

class AppPill;
class EmptyState;
class PeriodPicker;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace ui {
class Text;
}

// The kept quotes of a period and search, newest first, and their sum.
struct OfferBook {
    QList<Offer> offers;
    double sum = 0;
    static OfferBook of(const QList<Offer>& all, Period period, const QString& search,
                        QDate today = QDate::currentDate());
};

// The firm's quotes ("/offers"): count and sum, period, search, one card per
// quote with its positions and photos, edit and delete from its menu.
class OffersScreen : public ListScreen {
    Q_OBJECT
public:
    class Card;

    explicit OffersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    PeriodPicker* periodPicker() const { return period_; }
    // The cards that exist (those near the view), in list order.
    QList<Card*> cards() const;
    QString countText() const;
    // Empty when no sum pill shows.
    QString sumText() const;

    // The menu's delete: asks, then deletes through the quotes controller.
    QCoro::Task<void> confirmDelete(Offer offer);

private:
    void refresh();
    void retext(const AppL10n& l10n);

    state::Watcher watcher_;
    AppL10n l10n_;
    QList<Offer> all_;
    Period periodValue_ = Period::thisMonth;
    QString searchText_;
    AppPill* count_;
    AppPill* sum_;
    PeriodPicker* period_;
    LazyRows<Card, Offer>* cards_;
};

// One quote: day badge, heading and detail line, total, menu; the positions
// as pills, the described ones as lines, the photos. Opens the quote's page.
class OffersScreen::Card : public CardRow {
    Q_OBJECT
public:
    Card(OffersScreen* screen, state::ProviderContainer& container, const AppL10n& l10n, const Offer& offer);
    const Offer& offer() const { return offer_; }
    QString heading() const { return heading_; }
    QString detail() const { return detail_; }
    // What the card shows of a quote: it is made anew only when this changes.
    static QString shownKey(const Offer& offer, const AppL10n& l10n);

private:
    Offer offer_;
    QString heading_;
    QString detail_;
};

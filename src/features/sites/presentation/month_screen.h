#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/lazy_rows.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "state/container.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppPill;
class EmptyState;
class ErrorView;
class MonthStepper;
class PageHeader;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace ui {
class Text;
}

// The people of a site's rows: every shift's worker name trimmed, blank ones
// left out, each name once, in the order first met.
QStringList siteCrew(const QList<WorkEntry>& rows);
// The letters of a crew bubble: the first character of each of the first
// two words, upper-cased ("Lea Maria Roth" -> "LM", "Tom" -> "T").
QString crewInitials(const QString& name);

namespace month_screen_detail {

// Up to three round bubbles with the initials of the crew, then "+{k}".
class Crew : public QWidget {
    Q_OBJECT
public:
    explicit Crew(QWidget* parent = nullptr);
    void setNames(const QStringList& names);
    // The bubbles' texts and tooltips as shown (for tests).
    QStringList bubbleTexts() const;
    QStringList bubbleTooltips() const;

private:
    QList<QWidget*> bubbles_;
};

// One site of the list: name, month and last worked day, the crew, the
// hours and the number of rows, a preview button. Tapping it opens the
// site's log. Its rows come from the screen, which reads the rows of every
// site through one list; a card changes only when its own figures do.
class SiteCard : public AppCard {
    Q_OBJECT
public:
    SiteCard(state::ProviderContainer& container, const Site& site, QWidget* parent = nullptr);

    const Site& site() const { return site_; }
    void setSite(const Site& site);
    // The site's rows, oldest day first; `failed` while the rows could not
    // be loaded and none had arrived before.
    void setRows(const QList<WorkEntry>& rows, bool failed);

    QString name() const;
    QString subtitle() const;
    QString total() const;
    QString entryCount() const;
    Crew* crew() const { return crew_; }
    QPushButton* previewButton() const { return preview_; }
    // Shown while the site's rows failed to load.
    ui::Text* errorText() const { return error_; }

private:
    // What the card shows of its rows, before formatting.
    struct Figures {
        QStringList crew;
        QDate last;
        int minutes = 0;
        qsizetype count = 0;
        bool failed = false;
        friend bool operator==(const Figures&, const Figures&) = default;
    };

    void refresh();
    void openSite();
    void openPreview();

    state::Watcher watcher_;
    Site site_;
    Figures figures_;
    QWidget* name_;
    ui::Text* subtitle_;
    ui::Text* error_;
    Crew* crew_;
    ui::Text* total_;
    ui::Text* count_;
    QPushButton* preview_;
};

}  // namespace month_screen_detail

// The way into the site log: the sites of one month (or of all months) as
// cards with their crew and figures, a search over the site names, month
// stepping, the month calendar, and for managers "Neue Baustelle".
class MonthScreen : public QWidget {
    Q_OBJECT
public:
    explicit MonthScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QDate shownMonth() const { return month_; }
    bool allMonths() const { return allMonths_; }

    // The parts (for tests).
    PageHeader* header() const { return header_; }
    MonthStepper* stepper() const { return stepper_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* newSiteButton() const { return newSite_; }
    QPushButton* floatingButton() const { return fab_; }
    // The cards that exist (those near the view), in list order.
    QList<month_screen_detail::SiteCard*> siteCards() const;
    // The sites listed (month and search applied).
    int listedCount() const { return listed_; }
    // Scrolls the card of listed site `index` into view.
    month_screen_detail::SiteCard* revealCard(int index);
    EmptyState* emptyState() const { return empty_; }
    ErrorView* errorView() const { return errorView_; }
    // The header figures as shown, in order.
    QStringList figures() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retext();
    void relist();
    void refreshFigures();
    void updateRole();
    void placeFab();
    void watchSummaries();
    void openCalendar();
    // Splits the rows of every site by site, for the cards.
    void regroupRows();
    void giveRows(month_screen_detail::SiteCard* card) const;

    state::Watcher watcher_;
    state::Watcher summaries_;  // the figures of the shown year
    int summariesYear_ = 0;
    QDate month_;
    bool allMonths_ = false;
    QString query_;
    int listed_ = 0;

    ui::Text* title_;
    AppPill* sitesPill_;
    AppPill* entriesPill_;
    AppPill* hoursPill_;
    PageHeader* header_;
    QPushButton* newSite_;
    QPushButton* fab_;
    MonthStepper* stepper_;
    QLineEdit* search_;
    LazyRows<month_screen_detail::SiteCard, Site>* cards_;
    QHash<QString, QList<WorkEntry>> rowsBySite_;  // oldest day first
    bool rowsFailed_ = false;
    EmptyState* empty_;
    ErrorView* errorView_ = nullptr;
    QWidget* bottomSpace_;
};

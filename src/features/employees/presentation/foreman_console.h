#pragma once

#include "features/employees/domain/site_crew.h"
#include "state/container.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class AppCard;
class AppPill;
class CrewCard;
class EmptyState;
class FilterBar;
class GettingStartedCard;
class MemberRow;
class QPushButton;
class QVBoxLayout;
class StatStrip;
class TeamPanel;
namespace ui {
class Text;
}  // namespace ui

// The start page of a foreman: a greeting, the getting-started card for the
// firm's owner, the two quick actions, this month's figures, the workers
// waiting for approval, who works on which site this month (with a search
// and person filter), and the whole team. The filter lives as long as the
// page; everything else follows the watched data and is updated in place.
// "This month" is the local date's month at each update.
class ForemanConsole : public QWidget {
    Q_OBJECT
public:
    explicit ForemanConsole(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~ForemanConsole() override;

    // Whether a crew passes the filter (person first, then the search text).
    static bool matches(const SiteCrew& crew, const QString& query, const std::optional<QString>& person);

    // The parts of the page (for tests).
    QString greeting() const;
    QString monthLabel() const;
    GettingStartedCard* gettingStarted() const { return guide_; }
    QPushButton* newSiteButton() const { return newSite_; }
    QPushButton* addEmployeeButton() const { return addEmployee_; }
    StatStrip* stats() const { return stats_; }
    QWidget* approvals() const { return approvals_; }
    QString approvalsHeading() const;
    QList<MemberRow*> approvalRows() const;
    FilterBar* filterBar() const { return filter_; }
    // The "{n} von {m}" pill while filtered; hidden otherwise.
    AppPill* matchPill() const { return matchPill_; }
    QList<CrewCard*> crewCards() const;
    AppCard* emptyMonthCard() const { return emptyMonth_; }
    AppCard* noMatchCard() const { return noMatch_; }
    QPushButton* emptyMonthButton() const { return emptyMonthButton_; }
    QPushButton* clearFiltersButton() const { return clearFilters_; }
    TeamPanel* teamPanel() const { return team_; }

private:
    void schedule();
    void refresh();
    void watchMonth(int year, int month);
    void clearFilters();
    bool isFiltered() const;

    state::Watcher watcher_;
    state::Watcher month_;
    std::pair<int, int> yearMonth_{0, 0};
    bool posted_ = false;
    QString query_;
    std::optional<QString> person_;

    ui::Text* greeting_;
    GettingStartedCard* guide_ = nullptr;
    QWidget* guideGap_;
    QVBoxLayout* guideSlot_;
    QPushButton* newSite_;
    QPushButton* addEmployee_;
    ui::Text* runningHeading_;
    StatStrip* stats_;
    QWidget* approvals_;
    ui::Text* approvalsHeading_;
    AppPill* requestsPill_;
    ui::Text* approvalsText_;
    QVBoxLayout* approvalRows_;
    QHash<QString, MemberRow*> approvalRowsById_;
    ui::Text* crewsHeading_;
    ui::Text* monthLabel_;
    FilterBar* filter_;
    AppPill* matchPill_;
    AppCard* emptyMonth_;
    EmptyState* emptyMonthState_;
    QPushButton* emptyMonthButton_;
    AppCard* noMatch_;
    EmptyState* noMatchState_;
    QPushButton* clearFilters_;
    QVBoxLayout* crewsLayout_;
    QHash<QString, CrewCard*> crewCards_;
    TeamPanel* team_;
};

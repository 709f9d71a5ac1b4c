#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/lazy_rows.h"
#include "features/columns/domain/custom_column.h"
#include "features/entries/domain/work_entry.h"
#include "state/container.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class AppL10n;
class AppPill;
class PhotoGrid;
class QToolButton;
class QVBoxLayout;
namespace ui {
class FlowLayout;
class Text;
}  // namespace ui

// The shift's times as the site log shows them: "07:00–16:30  ·  Pause 45 Min."
// ("Break 45min", "Pushimi 45 min"), with "  ·  " and the worked time added
// when `withWorked` is set.
QString shiftLine(const AppL10n& l10n, const WorkerShift& shift, bool withWorked);

// The custom values of a row that show: for each column in order, the
// value stored under its id when its trimmed form is not empty, as stored.
struct VisibleCustomValue {
    QString label;
    QString value;
    friend bool operator==(const VisibleCustomValue&, const VisibleCustomValue&) = default;
};
QList<VisibleCustomValue> visibleCustomValues(const WorkEntry& entry, const QList<CustomColumn>& columns);

// What the site log does with one row; every view hands these back.
struct SiteLogActions {
    std::function<void(const WorkEntry&)> edit;
    std::function<void(const WorkEntry&)> duplicate;
    std::function<void(const WorkEntry&)> remove;
    std::function<void(const WorkEntry&)> open;  // the row sheet
};

namespace site_log_detail {

// One row as a card: day badge, weekday and date, the total, a menu of the
// row's actions, one box per shift, the description, the custom values and
// the photos. Tapping it opens the row sheet.
class EntryCard : public AppCard {
    Q_OBJECT
public:
    EntryCard(state::ProviderContainer& container, const SiteLogActions& actions, QWidget* parent = nullptr);

    void setEntry(const WorkEntry& entry, const QList<CustomColumn>& columns, const AppL10n& l10n);
    const WorkEntry& entry() const { return entry_; }

    // What the card shows (for tests).
    QString day() const;
    QString weekdayAndDate() const;
    QString total() const;
    QToolButton* menuButton() const { return menu_; }
    // Per shift: name, worked time, times line, note (empty when none).
    QList<QStringList> shiftTexts() const;
    QString description() const;  // empty when not shown
    QStringList customPills() const;
    PhotoGrid* photos() const { return photos_; }

private:
    state::ProviderContainer& container_;
    SiteLogActions actions_;
    WorkEntry entry_;
    // What the card shows besides the entry: a new list that changes none of it rebuilds nothing.
    bool filled_ = false;
    QString language_;
    QList<VisibleCustomValue> shownValues_;
    ui::Text* day_;
    ui::Text* weekday_;
    ui::Text* date_;
    AppPill* total_;
    QToolButton* menu_;
    QWidget* shiftsBox_;
    QVBoxLayout* shifts_;
    QWidget* descriptionRow_;
    ui::Text* description_;
    QWidget* pillsBox_;
    ui::FlowLayout* pills_;
    PhotoGrid* photos_;
};

}  // namespace site_log_detail

// The rows of a site as cards, 12 apart, in the order given. Only the cards
// near the view exist (a big month holds thousands of rows); they are kept
// per row id, and a new list hands each its row, which it shows anew only
// where something changed.
class SiteLogCards : public QWidget {
    Q_OBJECT
public:
    SiteLogCards(state::ProviderContainer& container, SiteLogActions actions, QWidget* parent = nullptr);

    void setEntries(const QList<WorkEntry>& entries);
    // The cards that exist (those near the view), in list order.
    QList<site_log_detail::EntryCard*> cards() const;
    int entryCount() const;
    // Scrolls the card of entry `index` into view.
    site_log_detail::EntryCard* revealCard(int index);

private:
    void refresh();

    state::Watcher watcher_;
    SiteLogActions actions_;
    QList<WorkEntry> entries_;
    QList<CustomColumn> columns_;
    LazyRows<site_log_detail::EntryCard, WorkEntry>* cards_;
    quint64 generation_ = 0;
};

#pragma once

#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "features/sites/presentation/site_log_cards.h"
#include "state/container.h"
#include "ui/dialog.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppPill;
class EmptyState;
class FilterBar;
class PageHeader;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class SiteLogTable;
template <typename T>
class AsyncValueWidget;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The people a site's filter offers: every shift's worker name whose
// trimmed form is not empty, each distinct string once, sorted by code unit.
QStringList siteLogPeople(const QList<WorkEntry>& entries);

// Whether a row passes the site log's filter: a selected person must be the
// exact worker name of one of its shifts; the trimmed, lower-cased query must
// occur in the description, each shift's name and note, and the custom
// values, joined with spaces and lower-cased.
bool siteLogMatches(const WorkEntry& entry, const QString& query, const std::optional<QString>& person);

namespace site_log_detail {

// "Baustelle umbenennen": one field "Baustelle" with the current name;
// "Speichern" or Enter closes it with the field's text.
class RenameSiteDialog : public ui::AppDialog {
    Q_OBJECT
public:
    RenameSiteDialog(QWidget* parent, const AppL10n& l10n, const QString& name);
    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QString text() const;

private:
    QLineEdit* field_;
    QPushButton* save_;
};

}  // namespace site_log_detail

// The log of one building site for one month: the header with the site's
// name, month, row count and hours; the filter, the view switch, preview,
// print and "Neue Zeile"; the rows as cards or as a table; the row sheet;
// and for managers the site menu (rename, delete, "Neue Spalte").
class SiteLogScreen : public QWidget {
    Q_OBJECT
public:
    SiteLogScreen(state::ProviderContainer& container, int year, int month, QString siteId, QWidget* parent = nullptr);

    QString siteId() const { return siteId_; }
    int year() const { return year_; }
    int month() const { return month_; }
    bool asTable() const;

    // The parts (for tests).
    PageHeader* header() const { return header_; }
    QString title() const;
    QString monthText() const;
    QString countText() const;
    QString hoursText() const;
    QToolButton* menuButton() const { return menuButton_; }
    // The actions of the site menu as it opens now (built on demand).
    QMenu* siteMenu() const { return menu_; }
    FilterBar* filterBar() const { return filterBar_; }
    AppPill* matchPill() const { return matchPill_; }
    ui::SegmentedButton* viewSwitch() const { return viewSwitch_; }
    QPushButton* previewButton() const { return preview_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* newRowButton() const { return newRow_; }
    QWidget* compactActions() const { return compactRow_; }
    QPushButton* compactNewRowButton() const { return compactNewRow_; }
    QPushButton* compactPreviewButton() const { return compactPreview_; }
    QPushButton* filterToggle() const { return filterToggle_; }
    EmptyState* emptyState() const { return empty_; }
    EmptyState* noMatchState() const { return noMatch_; }
    SiteLogCards* cards() const { return cards_; }
    SiteLogTable* table() const { return table_; }
    QScrollArea* tableArea() const { return tableArea_; }
    AsyncValueWidget<QList<WorkEntry>>* rowsPlace() const { return rowsPlace_; }
    AsyncValueWidget<QList<WorkEntry>>* toolbarPlace() const { return toolbarPlace_; }
    // The rows shown now, after the filter.
    QList<WorkEntry> shownEntries() const { return shown_; }

    // The row actions the views run (public for tests).
    void editEntry(const WorkEntry& entry);
    void duplicateEntry(const WorkEntry& entry);
    void deleteEntry(const WorkEntry& entry);
    void openEntry(const WorkEntry& entry);
    void renameSite();
    void deleteSite();
    void newColumn();
    void preview();
    void print();
    void setViewChoice(bool table);
    void clearFilters();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retext();
    void refresh();
    void refreshHeader();
    void refreshToolbar();
    void refreshRows();
    void fillMenu();
    void fitTableArea();
    void goNew();
    QList<WorkEntry> allEntries();
    bool entriesLoaded();

    state::Watcher watcher_;
    int year_;
    int month_;
    QString siteId_;
    std::optional<Site> site_;
    QString query_;
    std::optional<QString> person_;
    std::optional<bool> viewChoice_;
    bool filterOpen_ = false;
    bool compact_ = false;
    QList<WorkEntry> shown_;

    PageHeader* header_;
    ui::Text* name_;
    QToolButton* menuButton_;
    QMenu* menu_;
    ui::Text* monthLabel_;
    AppPill* countPill_;
    AppPill* hoursPill_;
    QWidget* leadingTile_;
    QWidget* compactRow_;
    QPushButton* compactNewRow_;
    QPushButton* compactPreview_;
    QPushButton* filterToggle_;
    QWidget* toolbar_;
    FilterBar* filterBar_;
    QWidget* filterSpace_;
    AppPill* matchPill_;
    ui::SegmentedButton* viewSwitch_;
    QPushButton* preview_;
    QPushButton* print_;
    QPushButton* newRow_;
    AsyncValueWidget<QList<WorkEntry>>* toolbarPlace_;
    AsyncValueWidget<QList<WorkEntry>>* rowsPlace_;
    QWidget* rowsView_;
    EmptyState* empty_;
    QPushButton* emptyNewRow_;
    EmptyState* noMatch_;
    QPushButton* resetFilters_;
    SiteLogCards* cards_ = nullptr;
    SiteLogTable* table_ = nullptr;
    QScrollArea* tableArea_;
    QWidget* tableHolder_;
};

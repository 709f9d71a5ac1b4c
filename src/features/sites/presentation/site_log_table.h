#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/app_card.h"
#include "features/columns/domain/custom_column.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/presentation/site_log_cards.h"
#include "state/container.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;

// Up to `max` square thumbnails of `size`, 5 apart, then "+{n}" for the
// photos not shown. The whole strip is one button that opens the gallery at
// the first photo. Nothing shows without photos.
class PhotoStrip : public QWidget {
    Q_OBJECT
public:
    PhotoStrip(state::ProviderContainer& container, QList<Attachment> photos, int size = 42, int max = 3,
               QWidget* parent = nullptr);

    void setPhotos(QList<Attachment> photos);
    const QList<Attachment>& photos() const { return photos_; }
    // The "+{n}" tile's text, empty when every photo has a thumbnail.
    QString moreText() const;
    int thumbnailCount() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void openGallery();

    state::ProviderContainer& container_;
    QList<Attachment> photos_;
    int size_;
    int max_;
    QList<QWidget*> tiles_;
};

namespace site_log_detail {

// Where the table's columns lie (x and width), shared by the header and the rows.
struct TableColumns {
    static constexpr int leftInset = 24;
    static constexpr int rightInset = 16;
    static constexpr int date = 104;
    static constexpr int people = 360;
    static constexpr int total = 104;
    static constexpr int description = 240;
    static constexpr int photos = 152;
    static constexpr int custom = 150;
    static constexpr int actions = 150;
    static constexpr int fixedSum = date + people + total + description + photos;  // 960

    int customCount = 0;
    int width = 0;  // the whole content width

    // The smallest content width for `customCount` columns.
    static int minimumWidth(int customCount) { return custom * customCount + fixedSum + actions + leftInset + rightInset; }
    int x(int column) const;      // 0 date .. 4 photos, 5.. custom, then actions
    int widthOf(int column) const;
    int actionsColumn() const { return 5 + customCount; }
};

// The header row: the column titles in capitals and, for managers, each
// custom column's menu ("Bearbeiten", "Spalte löschen") and "Spalte".
class TableHeader : public QWidget {
    Q_OBJECT
public:
    TableHeader(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setup(const TableColumns& columns, const QList<CustomColumn>& custom, bool manager, const AppL10n& l10n);
    // New widths only (the window changed).
    void setColumns(const TableColumns& columns);

    // The titles as shown, left to right (custom columns included).
    QStringList titles() const;
    // The menu buttons of the custom columns (managers only), in order.
    QList<QToolButton*> columnButtons() const { return columnButtons_; }
    QPushButton* addButton() const { return add_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    std::optional<CustomColumn> columnById(const QString& id) const;

    state::ProviderContainer& container_;
    TableColumns columns_;
    QList<CustomColumn> custom_;
    QList<QWidget*> cells_;  // one per column except the actions
    QList<QToolButton*> columnButtons_;
    QPushButton* add_ = nullptr;
};

// What one row shows, worked out once when its entry changes.
struct TableRow {
    struct Shift {
        QString initial;
        QString name;
        QString line;
        QString note;  // empty when none
        int lineHeight = 0;
        int noteHeight = 0;
    };
    WorkEntry entry;
    QString day;  // two digits
    QString weekday;
    QString date;
    QList<Shift> shifts;
    QString total;
    int totalHeight = 0;
    QString description;
    int descriptionHeight = 0;
    QStringList custom;  // one per custom column: the value or "—"
    QList<int> customHeights;
    int y = 0;
    int height = 0;
    QPointer<PhotoStrip> strip;
};

// The rows of the table, painted: only the rows in view are drawn, and a new
// list lays out only the rows that changed.
//
// The keyboard reaches every part of every row through this one widget: Tab
// and Shift+Tab walk the parts of a row (the row itself, its photos, edit,
// duplicate, delete) and then the next row, the arrow keys move between rows
// and parts, Enter or Space runs the part. Screen readers see each row with
// its parts as named, pressable children.
class TableRows : public QWidget {
    Q_OBJECT
public:
    // What a row offers, in Tab order.
    enum class Part { open, photos, edit, duplicate, remove };

    TableRows(state::ProviderContainer& container, const SiteLogActions& actions, QWidget* parent = nullptr);

    // `relayoutAll` lays out every row again (new columns, language).
    void setRows(const QList<WorkEntry>& entries, const TableColumns& columns, const QList<CustomColumn>& custom,
                 const AppL10n& l10n, bool relayoutAll);

    const QList<TableRow>& rows() const { return rows_; }
    // How many rows the last setRows laid out anew.
    int laidOutLastTime() const { return laidOut_; }
    // The row at `y`, or -1.
    int rowAt(int y) const;
    // The centre of an action button of row `row` (0 edit, 1 duplicate, 2 delete).
    QPoint actionCenter(int row, int action) const;
    int hoveredRow() const;

    // The parts of row `row` (photos only when it has some).
    QList<Part> partsOf(int row) const;
    // The row with the keyboard focus point (-1 when none) and its part.
    int focusedRow() const;
    Part focusedPart() const { return focusPart_; }
    // Moves the keyboard focus point (the widget itself is not focused).
    void setFocusAt(int row, Part part);
    // Runs what `part` of row `row` does.
    void activate(int row, Part part);
    // What assistive technology reads for a row and for one of its parts.
    QString rowName(int row) const;
    QString partName(int row, Part part) const;
    // Where a row's part lies, in this widget's coordinates.
    QRect partRect(int row, Part part) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Scrolls every enclosing scroll area so that the focused part shows,
    // and announces it.
    void focusMoved();
    // Tells assistive technology which part has the focus.
    void announceFocus();
    TableRow layoutRow(const WorkEntry& entry, const QList<CustomColumn>& custom, const AppL10n& l10n,
                       QHash<QDate, std::pair<QString, QString>>& dates) const;
    void measure(TableRow& row) const;
    void placeStrip(TableRow& row);
    int actionAt(int row, QPoint pos) const;
    QRect actionRect(int row, int action) const;
    void setHovered(int row);

    state::ProviderContainer& container_;
    SiteLogActions actions_;
    TableColumns columns_;
    AppL10n l10n_;
    QList<TableRow> rows_;
    int height_ = 0;
    int laidOut_ = 0;
    QString hoveredId_;
    QString fadingId_;
    qreal hoverLevel_ = 0;
    qreal fadingLevel_ = 0;
    QVariantAnimation hoverIn_;
    QVariantAnimation hoverOut_;
    int hoveredAction_ = -1;
    int pressedRow_ = -1;
    int pressedAction_ = -1;
    QString focusId_;  // the row with the keyboard focus point
    Part focusPart_ = Part::open;
};

}  // namespace site_log_detail

// The rows of a site as a wide table: date, people and times, total,
// description, photos, one column per custom column and the row actions, at
// fixed widths (the actions column takes what is left). When the table is
// wider than its room, it scrolls sideways as a whole. Rows are kept per row
// id: a new list lays out only the rows that changed.
class SiteLogTable : public AppCard {
    Q_OBJECT
public:
    SiteLogTable(state::ProviderContainer& container, SiteLogActions actions, QWidget* parent = nullptr);

    void setEntries(const QList<WorkEntry>& entries);

    site_log_detail::TableHeader* header() const { return header_; }
    site_log_detail::TableRows* rows() const { return rows_; }
    QScrollArea* scroller() const { return scroll_; }
    int contentWidth() const { return columns_.width; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh(bool relayoutAll);
    void fitWidth();

    state::Watcher watcher_;
    SiteLogActions actions_;
    QList<WorkEntry> entries_;
    QList<CustomColumn> custom_;
    bool manager_ = false;
    site_log_detail::TableColumns columns_;
    QScrollArea* scroll_;
    QWidget* content_;
    site_log_detail::TableHeader* header_;
    site_log_detail::TableRows* rows_;
};

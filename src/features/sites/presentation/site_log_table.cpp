/*
 * Shows work entries as a wide table that scrolls sideways inside a card. SiteLogTable watches the
 * custom columns, the manager flag and the texts, and hands one TableColumns value to both
 * TableHeader and TableRows, so titles and cells line up. TableRows formats and measures each
 * entry once, then paints the rows itself; just the photo strips are child widgets. Hover and
 * keyboard focus are kept by entry id, not by index, so they survive a new list. The column count
 * has to be set before the width, and rows have to be laid out before they are hit-tested or
 * painted.
 */
#include "features/sites/presentation/site_log_table.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/auth/data/providers.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/entries/presentation/photo_gallery.h"
#include "features/entries/presentation/photo_image.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using site_log_detail::TableColumns;
using site_log_detail::TableHeader;
using site_log_detail::TableRow;
using site_log_detail::TableRows;
using Part = site_log_detail::TableRows::Part;

namespace {

// measure() and paintEvent() both build on these sizes, so a change here keeps the measured
// heights and the drawn text in step. The padding counts above and below a row's content; the cell
// gap is taken off a column's width so that text ends 16 pixels before the next column.
constexpr int kRowPadding = 14;
constexpr int kCellGap = 16;
constexpr int kShiftGap = 10;
constexpr int kTopLine = 22;
constexpr int kSmallLine = 18;
constexpr int kDayLine = 22;
constexpr int kActionSize = 34;
constexpr int kActionGap = 2;
constexpr int kHeaderHeight = 48;
const QString kDash = u"—"_s;

// The texts every row draws with, taken from the theme once per layout.
struct RowFonts {
    // current() fills these by position, so the order of the members has to match the order of its
    // list. Measuring and painting both go through it, which keeps wrapped heights true to the
    // text drawn.
    QFont name, line, note, day, small, total, body;
    static RowFonts current() {
        const auto& t = ui::Theme::of().textTheme;
        return {t.titleSmall.font(),
                MonoTextStyle::mono(t).withSize(12).font(),
                t.bodySmall.font(),
                MonoTextStyle::monoStrong(t).withSize(16).withWeight(700).font(),
                t.bodySmall.font(),
                MonoTextStyle::monoStrong(t).withSize(14).withWeight(700).font(),
                t.bodyMedium.font()};
    }
};

// The rectangle is about a million pixels tall, so just the width limits the text and the result
// is its full wrapped height. An empty text takes 0, which lets a caller add a note's height
// without first asking whether there is one.
int wrappedHeight(const QFont& font, int width, const QString& text) {
    if (text.isEmpty()) return 0;
    const QFontMetrics fm(font);
    return fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

// Part of sameRow(): a shift field that the table comes to show has to be compared here too, or a
// change in it would leave the old text on screen.
bool sameShift(const WorkerShift& a, const WorkerShift& b) {
    return a.id == b.id && a.workerName == b.workerName && a.startMinutes == b.startMinutes &&
           a.endMinutes == b.endMinutes && a.breakMinutes == b.breakMinutes && a.note == b.note;
}

// Whether two versions of a row show the same.
bool sameRow(const WorkEntry& a, const WorkEntry& b) {
    // setRows() keeps the finished layout of an entry that passes this test. The shift counts are
    // compared before the loop, so indexing both lists with the same i stays in range.
    if (a.id != b.id || a.date != b.date || a.description != b.description || a.customValues != b.customValues ||
        a.photos != b.photos || a.shifts.size() != b.shifts.size())
        return false;
    for (qsizetype i = 0; i < a.shifts.size(); ++i)
        if (!sameShift(a.shifts[i], b.shifts[i])) return false;
    return true;
}

// Position counts: the same columns in another order are a difference, and so are lists of unequal
// length, since std::equal gets both end iterators.
bool sameColumns(const QList<CustomColumn>& a, const QList<CustomColumn>& b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const CustomColumn& x, const CustomColumn& y) {
        return x.id == y.id && x.label == y.label && x.type == y.type && x.sortIndex == y.sortIndex;
    });
}

// " anna" gives "A"; a blank name gives "?", so the tile in front of a shift is not left empty.
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

// The numbers 0, 1 and 2 mean the same in actionRect(), in the icon list of paintEvent() and in
// the switch of mouseReleaseEvent(). Reordering the actions means changing them together.
QString rowActionText(const AppL10n& l10n, int action) {
    switch (action) {
    case 0: return l10n.pick(u"Zeile bearbeiten"_s, u"Edit row"_s, u"Ndrysho rreshtin"_s);
    case 1: return l10n.pick(u"Zeile duplizieren"_s, u"Duplicate row"_s, u"Dyfisho rreshtin"_s);
    default: return l10n.pick(u"Zeile löschen"_s, u"Delete row"_s, u"Fshi rreshtin"_s);
    }
}

// Declared ahead because the TableRows constructor installs it, while its body needs the
// accessibility classes further down.
QAccessibleInterface* tableRowsAccessible(const QString& key, QObject* object);

// The "+{n}" tile of a photo strip.
class MoreTile final : public QWidget {
public:
    MoreTile(QString text, int size, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setFixedSize(size, size);
        // Clicks fall through to the strip, which opens the gallery for its whole area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::onThemeChanged(this, [this] { update(); });
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& theme = ui::Theme::of();
        p.setPen(Qt::NoPen);
        p.setBrush(theme.colorScheme.surfaceContainerHigh);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(theme.colorScheme.onSurfaceVariant);
        p.setFont(theme.textTheme.labelMedium.withWeight(700).font());
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

// ---------------------------------------------------------------------------

PhotoStrip::PhotoStrip(state::ProviderContainer& container, QList<Attachment> photos, int size, int max,
                       QWidget* parent)
    : QWidget(parent), container_(container), photos_(std::move(photos)), size_(size), max_(max) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // This stretch stays the last item of the row. rebuild() inserts its tiles in front of it,
    // which keeps them packed to the left.
    row->addStretch(1);
    rebuild();
}

void PhotoStrip::setPhotos(QList<Attachment> photos) {
    // An equal list leaves the image widgets as they are instead of making them anew.
    if (photos == photos_) return;
    photos_ = std::move(photos);
    rebuild();
}

void PhotoStrip::rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Deleting a widget also takes it out of the layout, so after the loop just the stretch is
    // left and inserting can start at 0 again.
    for (QWidget* tile : tiles_) delete tile;
    tiles_.clear();
    int at = 0;
    for (const Attachment& photo : photos_.mid(0, max_)) {
        auto* image = new PhotoImage(photo, size_, size_, BoxFit::cover, this);
        image->setCornerRadius(8);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With five photos and a maximum of three, the images go to positions 0, 1 and 2, the "+2"
        // tile to 3, and the stretch moves on to 4.
        row->insertWidget(at++, image);
        tiles_ << image;
    }
    if (photos_.size() > max_) {
        auto* more = new MoreTile(u"+"_s + QString::number(photos_.size() - max_), size_, this);
        row->insertWidget(at, more);
        tiles_ << more;
    }
    // Without photos the strip is both hidden and 0 high, so it claims no height from a layout
    // around it.
    setFixedHeight(photos_.isEmpty() ? 0 : size_);
    setVisible(!photos_.isEmpty());
    setAccessibleName(QString::number(photos_.size()));
}

// Empty when the photos fit without a "+n" tile. MoreTile has no Q_OBJECT macro, so dynamic_cast
// finds it, not qobject_cast.
QString PhotoStrip::moreText() const {
    for (QWidget* tile : tiles_)
        if (auto* more = dynamic_cast<MoreTile*>(tile)) return more->text();
    return {};
}

// The images shown, without the "+n" tile: five photos with a maximum of three give 3.
int PhotoStrip::thumbnailCount() const { return int(std::min<qsizetype>(photos_.size(), max_)); }

// Hands over the full list, including the photos counted by the "+n" tile, and the same 0
// whichever tile was clicked.
void PhotoStrip::openGallery() {
    async::spawn(showPhotoGallery(container_, this, photos_, 0), u"photo gallery failed"_s, u"sites"_s);
}

void PhotoStrip::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the strip cancels the click. Accepting the event keeps it from going on to
    // the rows widget below, which has seen the press and would open the entry as well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openGallery();
    event->accept();
}

void PhotoStrip::keyPressEvent(QKeyEvent* event) {
    // Reached where the strip itself has the keyboard focus. placeStrip() takes that focus away
    // inside the table, where TableRows::activate() opens the gallery instead.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        openGallery();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

int TableColumns::x(int column) const {
    // The left edge of a column is the inset plus the widths of the columns before it: x(0) is the
    // inset itself, x(2) adds the date and people columns.
    int at = leftInset;
    for (int i = 0; i < column; ++i) at += widthOf(i);
    return at;
}

int TableColumns::widthOf(int column) const {
    // In column order 0 to 4. The titles in TableHeader::setup() and the cells in paintEvent() use
    // the same order.
    static constexpr int fixed[] = {date, people, total, description, photos};
    if (column < 5) return fixed[column];
    if (column < actionsColumn()) return custom;
    // The last column takes the width left over, so its right edge meets the end of the table: 200
    // pixels above the minimum make it 200 wider. The other columns never stretch, so text wrapped
    // once stays valid at any table width. The maximum covers a width still below the minimum.
    return std::max(actions, width - minimumWidth(customCount) + actions);
}

// ---------------------------------------------------------------------------

TableHeader::TableHeader(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    // fitWidth() adds the same constant when it works out the height of the scroll area.
    setFixedHeight(kHeaderHeight);
    ui::onThemeChanged(this, [this] { update(); });
}

void TableHeader::setup(const TableColumns& columns, const QList<CustomColumn>& custom, bool manager,
                        const AppL10n& l10n) {
    columns_ = columns;
    custom_ = custom;
    // A custom column keeps its menu button (and an open menu, and the
    // keyboard focus) as long as the column is listed; only titles are made
    // anew.
    QHash<QString, QToolButton*> buttons;
    // Sorted by column id, not by position, so that a button follows its column when the order
    // changes. The id is read back from the property set when the button was made.
    for (QToolButton* button : std::as_const(columnButtons_)) buttons.insert(button->property("columnId").toString(), button);
    // Titles are deleted here; the buttons live on in the map until the loop below has claimed the
    // ones it still needs.
    for (QWidget* cell : std::as_const(cells_))
        if (!qobject_cast<QToolButton*>(cell)) delete cell;
    cells_.clear();
    columnButtons_.clear();

    // Each call appends one cell, and place() reads the index in cells_ as the column number. The
    // calls therefore have to come in column order.
    auto title = [this](const QString& text) {
        auto* label = new ui::Text(text, ui::TextRole::labelSmall, this);
        label->setUpperCase(true);
        label->setElide(true);
        label->setColorRole(ui::ColorRole::onSurfaceVariant);
        label->setWeightOverride(700);
        label->show();
        cells_ << label;
    };
    title(l10n.pick(u"Datum"_s, u"Date"_s, u"Data"_s));
    title(l10n.pick(u"Personen & Arbeitszeiten"_s, u"People & working hours"_s, u"Personat & oraret"_s));
    title(l10n.pick(u"Gesamt"_s, u"Total"_s, u"Totali"_s));
    title(l10n.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s));
    const QString photos = l10n.pick(u"Fotos (beliebig viele)"_s, u"Photos (as many as you like)"_s, u"Foto (sa të doni)"_s);
    // The text up to the first space: "Fotos (beliebig viele)" becomes "Fotos", which suits the
    // narrow column.
    title(photos.section(u' ', 0, 0));

    for (const CustomColumn& column : custom) {
        // Without manager rights the column gets a plain title. A button left from before stays in
        // the map and is deleted with the leftovers after the loop.
        if (!manager) {
            title(column.label);
            continue;
        }
        // take() also removes the entry, so what remains in the map at the end belongs to columns
        // that have no button any more.
        QToolButton* button = buttons.take(column.id);
        if (!button) {
            button = new QToolButton(this);
            button->setObjectName(u"columnMenu"_s);
            button->setProperty("columnId", column.id);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setAutoRaise(true);
            button->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(button);
            // The menu outlives this call, so it holds the id and not the column. At the click
            // columnById() finds the current label and type, or nothing when the column has gone,
            // and then no dialog opens.
            const QString id = column.id;
            // Made without text, because the texts are set on each setup() and so follow a change
            // of language. The edit action has to be added first: further down the two are found
            // by position.
            auto* edit = menu->addAction(ui::symbolIcon(u"edit"_s, ui::ColorRole::onSurfaceVariant), {});
            connect(edit, &QAction::triggered, this, [this, id] {
                if (const auto column = columnById(id))
                    async::spawn(showColumnDialog(container_, this, *column), u"column dialog failed"_s, u"columns"_s);
            });
            auto* remove = menu->addAction(ui::symbolIcon(u"delete"_s, ui::ColorRole::error), {});
            connect(remove, &QAction::triggered, this, [this, id] {
                if (const auto column = columnById(id))
                    async::spawn(confirmDeleteColumn(container_, this, *column), u"column delete failed"_s, u"columns"_s);
            });
            button->setMenu(menu);
        }
        // The label as typed: "&" is no shortcut mark, and markup in the
        // tooltip stays text.
        button->setText(ui::literalAmpersands(column.label.toUpper()));
        button->setToolTip(ui::plainToolTip(column.label));
        button->setAccessibleName(column.label);
        button->setFont(ui::Theme::of().textTheme.labelSmall.withWeight(700).font());
        const QList<QAction*> items = button->menu()->actions();
        items.value(0)->setText(l10n.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s));
        items.value(1)->setText(l10n.pick(u"Spalte löschen"_s, u"Delete column"_s, u"Fshi kolonën"_s));
        button->show();
        cells_ << button;
        columnButtons_ << button;
    }
    // A menu is a child of its button and goes with it.
    for (QToolButton* gone : std::as_const(buttons)) delete gone;

    // The button is made once and kept over later calls, so it holds its focus while columns come
    // and go. Losing the manager role removes it, and setting the pointer to null lets a later
    // call make it again.
    if (manager && !add_) {
        add_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18, this);
        add_->setObjectName(u"addColumn"_s);
        connect(add_, &QPushButton::clicked, this, [this] {
            async::spawn(showColumnDialog(container_, this), u"column dialog failed"_s, u"columns"_s);
        });
        add_->show();
    } else if (!manager && add_) {
        delete add_;
        add_ = nullptr;
    }
    if (add_) {
        add_->setText(l10n.pick(u"Spalte"_s, u"Column"_s, u"Kolonë"_s));
        add_->setAccessibleName(l10n.pick(u"Neue Spalte"_s, u"New column"_s, u"Kolonë e re"_s));
    }
    // Comes after the texts are set, because the size hints read there depend on them.
    place();
    update();
}

// Looks in the list given to the latest setup(), so a menu acts on the column as it is now.
std::optional<CustomColumn> TableHeader::columnById(const QString& id) const {
    for (const CustomColumn& column : custom_)
        if (column.id == id) return column;
    return std::nullopt;
}

// For a change of width alone: the cells are moved and none is made anew.
void TableHeader::setColumns(const TableColumns& columns) {
    columns_ = columns;
    place();
}

QStringList TableHeader::titles() const {
    QStringList out;
    for (QWidget* cell : cells_) {
        if (auto* text = qobject_cast<ui::Text*>(cell))
            out << text->sourceText().toUpper();
        else if (auto* button = qobject_cast<QToolButton*>(cell))
            out << button->text().replace(u"&&"_s, u"&"_s);
    }
    return out;
}

void TableHeader::place() {
    for (int i = 0; i < cells_.size(); ++i) {
        // i is the column number, because setup() fills cells_ in column order.
        const int w = columns_.widthOf(i) - kCellGap;
        QWidget* cell = cells_[i];
        const int h = std::min(cell->sizeHint().height(), height());
        // A title gets the full cell so that it is cut off with dots only at the column's end. A
        // menu button is no wider than its text needs, so the empty space beside it does not open
        // the menu.
        const int cellWidth = qobject_cast<QToolButton*>(cell) ? std::min(w, cell->sizeHint().width()) : w;
        cell->setGeometry(columns_.x(i), (height() - h) / 2, cellWidth, h);
    }
    if (add_) {
        // At most as wide as the actions column and 40 high in the 48 of the header. Its right
        // edge is worked out as in actionRect(), so it stands above the last row action.
        const QSize size = add_->sizeHint().boundedTo(QSize(columns_.widthOf(columns_.actionsColumn()), height() - 8));
        const int right = columns_.x(columns_.actionsColumn()) + columns_.widthOf(columns_.actionsColumn());
        add_->setGeometry(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }
}

void TableHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void TableHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& s = ui::Theme::of().colorScheme;
    p.fillRect(rect(), s.surfaceContainerLow);
    p.fillRect(QRect(0, height() - 1, width(), 1), s.outlineVariant);
}

// ---------------------------------------------------------------------------

TableRows::TableRows(state::ProviderContainer& container, const SiteLogActions& actions, QWidget* parent)
    : QWidget(parent), container_(container), actions_(actions), l10n_(AppL10nDe()) {
    // The static variable makes this run once for the process, however many tables are built; the
    // comma expression just gives it a value to hold.
    static const bool accessible = (QAccessible::installFactory(&tableRowsAccessible), true);
    Q_UNUSED(accessible);
    // Without tracking, move events would come only while a button is held, and the hover
    // highlight would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);  // until there are rows
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Two animations, so that the row the pointer enters can brighten while the one it left fades.
    // The start value of the second is set in setHovered().
    for (QVariantAnimation* anim : {&hoverIn_, &hoverOut_}) anim->setDuration(120);
    hoverIn_.setStartValue(0.0);
    hoverIn_.setEndValue(1.0);
    connect(&hoverIn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hoverLevel_ = v.toReal();
        update();
    });
    hoverOut_.setEndValue(0.0);
    connect(&hoverOut_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fadingLevel_ = v.toReal();
        update();
    });
    ui::onThemeChanged(this, [this] { update(); });
}

QSize TableRows::sizeHint() const { return {columns_.width, height_}; }

// Turns an entry into finished strings, so painting formats nothing. Heights come from measure()
// and the position from setRows(). The date texts are kept in the given map for one pass, and
// several entries of one day format them once.
TableRow TableRows::layoutRow(const WorkEntry& entry, const QList<CustomColumn>& custom, const AppL10n& l10n,
                              QHash<QDate, std::pair<QString, QString>>& dates) const {
    TableRow row;
    row.entry = entry;
    // Padded to two digits: the 5th reads "05".
    row.day = u"%1"_s.arg(entry.date.day(), 2, 10, QLatin1Char('0'));
    auto found = dates.constFind(entry.date);
    if (found == dates.constEnd())
        found = dates.insert(entry.date, {weekdayName(l10n, entry.date), formatShortDate(l10n, entry.date)});
    row.weekday = found->first;
    row.date = found->second;
    // A note of blanks becomes an empty string, which measures 0 high and is then skipped when
    // painting.
    for (const WorkerShift& shift : entry.shifts)
        row.shifts.append({.initial = initialOf(shift.workerName),
                           .name = shift.workerName,
                           .line = shiftLine(l10n, shift, true),
                           .note = shift.note.trimmed().isEmpty() ? QString() : shift.note});
    row.total = formatHoursMinutes(entry.totalMinutes(), l10n);
    row.description = entry.description;
    for (const CustomColumn& column : custom) {
        const QString value = entry.customValues.value(column.id);
        // A missing or blank value becomes the dash, and paintEvent() recognises the dash again to
        // draw it in the paler colour.
        row.custom << (value.trimmed().isEmpty() ? kDash : value);
    }
    return row;
}

// The tallest cell sets the height. One shift with a single short line and no note takes 22 + 18 =
// 40; the date cell needs 22 + 2 * 18 = 58 and wins, so the row is 58 + 2 * 14 = 86 high. Two such
// shifts take 40 + 10 + 40 = 90 and make it 118.
void TableRows::measure(TableRow& row) const {
    const RowFonts fonts = RowFonts::current();
    int people = 0;
    for (TableRow::Shift& shift : row.shifts) {
        // The gap stands between shifts, not before the first; the sum is above 0 from the second
        // one on, because a shift adds at least 40.
        if (people > 0) people += kShiftGap;
        // The 30 is the 22 pixel initial tile and 8 of space. paintEvent() indents the text by the
        // same amount, and a different number there would wrap it differently from what was
        // measured.
        shift.lineHeight = std::max(kSmallLine, wrappedHeight(fonts.line, TableColumns::people - kCellGap - 30, shift.line));
        people += kTopLine + shift.lineHeight;
        shift.noteHeight = wrappedHeight(fonts.note, TableColumns::people - kCellGap - 30, shift.note);
        people += shift.noteHeight;
    }
    row.totalHeight = std::max(kTopLine, wrappedHeight(fonts.total, TableColumns::total - kCellGap, row.total));
    row.descriptionHeight = wrappedHeight(fonts.body, TableColumns::description - kCellGap, row.description);
    row.customHeights.clear();
    int custom = 0;
    for (const QString& value : row.custom) {
        const int h = wrappedHeight(fonts.body, TableColumns::custom - kCellGap, value);
        row.customHeights << h;
        custom = std::max(custom, h);
    }
    // 42 is the height of the photo strip that placeStrip() creates; without photos a single dash
    // needs one small line.
    const int photos = row.entry.photos.isEmpty() ? kSmallLine : 42;
    const int content = std::max({kDayLine + 2 * kSmallLine, people, row.totalHeight, row.descriptionHeight, custom, photos,
                                  kActionSize});
    row.height = content + 2 * kRowPadding;
}

// Reads row.y and columns_, so both have to be up to date before the call.
void TableRows::placeStrip(TableRow& row) {
    if (row.entry.photos.isEmpty()) {
        // deleteLater() waits for the event loop, so a strip that is just handling an event is not
        // destroyed in the middle of it.
        if (row.strip) row.strip->deleteLater();
        row.strip = nullptr;
        return;
    }
    if (!row.strip) {
        // 42 pixel tiles, three images at most, then the "+n" tile.
        row.strip = new PhotoStrip(container_, row.entry.photos, 42, 3, this);
        row.strip->setFocusPolicy(Qt::NoFocus);  // the rows take the keyboard for it
    } else {
        row.strip->setPhotos(row.entry.photos);
    }
    row.strip->setGeometry(columns_.x(4), row.y + kRowPadding, TableColumns::photos - kCellGap, 42);
    row.strip->show();
}

// Matches the new entries to the old rows by id and lays out just those that are new or changed,
// or the whole list with relayoutAll. That flag is needed when the columns or the language change,
// because sameRow() looks at the entry alone and would keep texts built for the old ones.
void TableRows::setRows(const QList<WorkEntry>& entries, const TableColumns& columns, const QList<CustomColumn>& custom,
                        const AppL10n& l10n, bool relayoutAll) {
    columns_ = columns;
    l10n_ = l10n;
    // Taken before the rows are replaced: once a row has gone, its id no longer tells where it
    // stood.
    const int focused = focusedRow();
    QHash<QString, int> old;
    for (int i = 0; i < rows_.size(); ++i) old.insert(rows_[i].entry.id, i);
    QList<TableRow> next;
    next.reserve(entries.size());
    QHash<QDate, std::pair<QString, QString>> dates;
    // Counts the rows laid out in this pass. Kept rows leave the loop earlier, so one changed
    // entry among thirty gives 1.
    laidOut_ = 0;
    for (const WorkEntry& entry : entries) {
        const auto at = old.constFind(entry.id);
        // The second test fails for an old row that was already taken, because its id is cleared
        // then. Should an id come twice, the second entry is laid out afresh instead of reading a
        // moved-from row.
        if (at != old.constEnd() && rows_[*at].entry.id == entry.id) {
            TableRow& kept = rows_[*at];
            if (!relayoutAll && sameRow(kept.entry, entry)) {
                next.append(std::move(kept));
                // The strip now belongs to the new row. If the old one still pointed to it, the
                // clean-up after the loop would delete it.
                kept.strip = nullptr;
                kept.entry.id.clear();  // taken
                continue;
            }
            TableRow row = layoutRow(entry, custom, l10n, dates);
            measure(row);
            // The changed row takes over the existing strip, so its widget is reused and
            // setPhotos() can keep the tiles when the photos are the same.
            row.strip = kept.strip;
            kept.strip = nullptr;
            kept.entry.id.clear();
            next.append(std::move(row));
        } else {
            TableRow row = layoutRow(entry, custom, l10n, dates);
            measure(row);
            next.append(std::move(row));
        }
        ++laidOut_;
    }
    // Rows no longer listed give up their photo strips.
    for (TableRow& gone : rows_)
        if (gone.strip) gone.strip->deleteLater();
    rows_ = std::move(next);
    // The keyboard focus point stays on its row, or moves to the row that
    // took the place of a removed one.
    if (focused >= 0 && focusedRow() < 0 && !rows_.isEmpty()) {
        // With five rows and the last one focused, index 4, removing it leaves four rows and
        // min(4, 3) = 3, the new last row. The row that moves in may have no photos, so a part it
        // lacks falls back to the row itself.
        focusId_ = rows_[std::min<qsizetype>(focused, rows_.size() - 1)].entry.id;
        if (!partsOf(focusedRow()).contains(focusPart_)) focusPart_ = Part::open;
    }
    // An empty table is left out of the Tab order, since there would be nothing to focus.
    setFocusPolicy(rows_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);

    int y = 0;
    for (TableRow& row : rows_) {
        const bool moved = row.y != y;
        // Stored before the strip is placed, which reads it. The tops rise from row to row, and
        // the search in rowAt() depends on that.
        row.y = y;
        y += row.height;
        if (row.strip || !row.entry.photos.isEmpty())
            if (moved || !row.strip || row.strip->photos() != row.entry.photos) placeStrip(row);
    }
    height_ = y;
    // A fixed size makes the layout around the rows take exactly this height, and fitWidth() reads
    // it back through height().
    setFixedSize(columns_.width, height_);
    update();
}

// A binary search for the first row that starts below y, then one back. With tops at 0, 86 and
// 204, y = 100 finds index 2 and returns 1; y = 86 also gives 1, so a row owns its top edge.
// Outside the rows the result is -1.
int TableRows::rowAt(int y) const {
    if (y < 0 || y >= height_) return -1;
    auto it = std::upper_bound(rows_.cbegin(), rows_.cend(), y, [](int v, const TableRow& r) { return v < r.y; });
    return int(it - rows_.cbegin()) - 1;
}

// Counted from the right edge: delete starts 34 before it, duplicate 70 and edit 106. The row has
// to be a valid index, as it is not checked here.
QRect TableRows::actionRect(int row, int action) const {
    const int column = columns_.actionsColumn();
    const int right = columns_.x(column) + columns_.widthOf(column);
    const int x = right - (3 - action) * kActionSize - (2 - action) * kActionGap;
    return QRect(x, rows_[row].y + kRowPadding, kActionSize, kActionSize);
}

QPoint TableRows::actionCenter(int row, int action) const { return actionRect(row, action).center(); }

// The 2 pixel gaps between the actions give -1, as does the rest of the row, and a click there
// opens the entry. A negative row is accepted, so the result of rowAt() can be passed straight in.
int TableRows::actionAt(int row, QPoint pos) const {
    if (row < 0) return -1;
    for (int a = 0; a < 3; ++a)
        if (actionRect(row, a).contains(pos)) return a;
    return -1;
}

// Looked up by id each time, so the highlight stays with its entry when rows are added or removed
// above it.
int TableRows::hoveredRow() const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry.id == hoveredId_) return i;
    return -1;
}

void TableRows::setHovered(int row) {
    const QString id = row >= 0 ? rows_[row].entry.id : QString();
    // Mouse moves within one row end here; otherwise each of them would restart the fade.
    if (id == hoveredId_) return;
    if (!hoveredId_.isEmpty()) {
        fadingId_ = hoveredId_;
        hoverOut_.stop();
        // Starts from the level reached so far: a row left at 0.4 fades from 0.4 and does not
        // flash up to 1 first. It has to be read before hoverLevel_ is reset below. One row fades
        // at a time, and a newer one takes its place.
        hoverOut_.setStartValue(hoverLevel_);
        hoverOut_.start();
    }
    hoveredId_ = id;
    hoverIn_.stop();
    hoverLevel_ = 0;
    if (!id.isEmpty()) hoverIn_.start();
    update();
}

void TableRows::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    setHovered(row);
    const int action = actionAt(row, pos);
    // setHovered() repaints for a change of row; moving between actions of the same row needs this
    // repaint of its own.
    if (action != hoveredAction_) {
        hoveredAction_ = action;
        update();
    }
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TableRows::leaveEvent(QEvent* event) {
    // No more move events come once the pointer is outside, so the highlight has to be cleared
    // here.
    setHovered(-1);
    hoveredAction_ = -1;
    QWidget::leaveEvent(event);
}

void TableRows::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The press is just remembered and the action runs on release, where both have to agree.
    // Another mouse button stores -1, which matches no row.
    pressedRow_ = event->button() == Qt::LeftButton ? rowAt(pos.y()) : -1;
    pressedAction_ = actionAt(pressedRow_, pos);
    if (pressedRow_ >= 0) {
        static constexpr Part byAction[] = {Part::edit, Part::duplicate, Part::remove};
        // Set directly and not through setFocusAt(), which would scroll the part into view and
        // move the content under the pointer.
        focusId_ = rows_[pressedRow_].entry.id;
        focusPart_ = pressedAction_ >= 0 ? byAction[pressedAction_] : Part::open;
        update();
    }
    event->accept();
}

void TableRows::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int action = actionAt(row, pos);
    // Pressing on edit and releasing on delete, or on another row, does nothing, which lets the
    // user slide off to cancel.
    const bool same = row >= 0 && row == pressedRow_ && action == pressedAction_;
    // Cleared before the callback runs, so nothing of this click is left if the callback opens a
    // dialog with its own event loop.
    pressedRow_ = -1;
    pressedAction_ = -1;
    if (!same || event->button() != Qt::LeftButton) return;
    const WorkEntry entry = rows_[row].entry;  // the action may change the rows
    const std::function<void(const WorkEntry&)>* run = nullptr;
    switch (action) {
    case 0: run = &actions_.edit; break;
    case 1: run = &actions_.duplicate; break;
    case 2: run = &actions_.remove; break;
    default: run = &actions_.open; break;
    }
    // A callback that was not set is an empty function, and calling it would throw.
    if (*run) (*run)(entry);
}

bool TableRows::event(QEvent* event) {
    // The actions are painted, not widgets, so they cannot carry tooltips of their own. Passing
    // the action's rectangle makes the tip vanish when the pointer leaves it.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().y());
        const int action = actionAt(row, help->pos());
        if (action >= 0)
            QToolTip::showText(help->globalPos(), rowActionText(l10n_, action), this, actionRect(row, action));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TableRows::paintEvent(QPaintEvent* event) {
    if (rows_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = ui::Theme::of();
    const auto& s = theme.colorScheme;
    const RowFonts fonts = RowFonts::current();
    const QRect clip = event->rect();
    // Painting starts at the row under the top of the damaged area and stops at the first one
    // below it, so a long list costs no more than the part in view. The maximum turns a -1 into
    // the first row.
    const int first = std::max(0, rowAt(clip.top()));
    const QFontMetrics nameMetrics(fonts.name);
    const int hovered = hoveredRow();

    for (int i = first; i < rows_.size(); ++i) {
        const TableRow& row = rows_[i];
        if (row.y > clip.bottom()) break;
        const QRect band(0, row.y, width(), row.height);
        qreal level = 0;
        // Entering and leaving rows have separate levels. At the full level of 1 the tint is 6
        // percent of the primary colour.
        if (i == hovered) level = hoverLevel_;
        else if (row.entry.id == fadingId_) level = fadingLevel_;
        if (level > 0) p.fillRect(band, ui::withOpacity(s.primary, 0.06 * level));
        p.fillRect(QRect(0, row.y, width(), 1), s.outlineVariant);
        const int top = row.y + kRowPadding;

        // Date: the day's two digits, the weekday, the short date.
        int x = columns_.x(0);
        int w = columns_.widthOf(0) - kCellGap;
        p.setPen(s.onSurface);
        p.setFont(fonts.day);
        p.drawText(QRect(x, top, w, kDayLine), Qt::AlignLeft | Qt::AlignVCenter, row.day);
        p.setFont(fonts.small);
        p.drawText(QRect(x, top + kDayLine, w, kSmallLine), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(fonts.small).elidedText(row.weekday, Qt::ElideRight, w));
        p.setPen(s.onSurfaceVariant);
        p.drawText(QRect(x, top + kDayLine + kSmallLine, w, kSmallLine), Qt::AlignLeft | Qt::AlignVCenter, row.date);

        // People and times.
        x = columns_.x(1);
        w = columns_.widthOf(1) - kCellGap;
        int y = top;
        // Walks down in the same steps as measure(): name, line, note if there is one, gap. A
        // change to one has to be made in the other, or text would run over the row's edge.
        for (const TableRow::Shift& shift : row.shifts) {
            const QRectF tile(x, y, 22, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(s.secondaryContainer);
            p.drawRoundedRect(tile, 6, 6);
            p.setPen(s.onSecondaryContainer);
            p.setFont(theme.textTheme.labelSmall.withWeight(700).font());
            p.drawText(tile, Qt::AlignCenter, shift.initial);
            p.setPen(s.onSurface);
            p.setFont(fonts.name);
            p.drawText(QRect(x + 30, y, w - 30, kTopLine), Qt::AlignLeft | Qt::AlignVCenter,
                       nameMetrics.elidedText(shift.name, Qt::ElideRight, w - 30));
            y += kTopLine;
            p.setPen(s.onSurfaceVariant);
            p.setFont(fonts.line);
            p.drawText(QRect(x + 30, y, w - 30, shift.lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       shift.line);
            y += shift.lineHeight;
            // A note of blanks was emptied in layoutRow(), so it measures 0 and takes no space.
            if (shift.noteHeight > 0) {
                p.setPen(s.onSurface);
                p.setFont(fonts.note);
                p.drawText(QRect(x + 30, y, w - 30, shift.noteHeight), Qt::TextWordWrap,
                           shift.note);
                y += shift.noteHeight;
            }
            y += kShiftGap;
        }

        // Total and description.
        p.setPen(s.onSurface);
        p.setFont(fonts.total);
        p.drawText(QRect(columns_.x(2), top, columns_.widthOf(2) - kCellGap, row.totalHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.total);
        p.setFont(fonts.body);
        p.drawText(QRect(columns_.x(3), top, columns_.widthOf(3) - kCellGap, row.descriptionHeight),
                   Qt::TextWordWrap, row.description);

        // Photos: a strip widget of its own, or a dash.
        if (row.entry.photos.isEmpty()) {
            p.setPen(s.onSurfaceVariant);
            p.drawText(QRect(columns_.x(4), top, columns_.widthOf(4) - kCellGap, kSmallLine),
                       Qt::AlignLeft | Qt::AlignVCenter, kDash);
        }

        // Custom values.
        for (int c = 0; c < row.custom.size() && c < columns_.customCount; ++c) {
            const bool empty = row.custom[c] == kDash;
            p.setPen(empty ? s.onSurfaceVariant : s.onSurface);
            p.drawText(QRect(columns_.x(5 + c), top, columns_.widthOf(5 + c) - kCellGap, row.customHeights.value(c)),
                       Qt::TextWordWrap, row.custom[c]);
        }

        // The three actions, right-aligned.
        for (int a = 0; a < 3; ++a) {
            // The same rectangles as in the hit test, so what is drawn is what can be clicked.
            const QRect r = actionRect(i, a);
            if (i == hovered && a == hoveredAction_) {
                p.setPen(Qt::NoPen);
                p.setBrush(ui::withOpacity(s.onSurface, 0.08));
                p.drawEllipse(QRectF(r));
            }
            static const QString icons[] = {u"edit"_s, u"content_copy"_s, u"delete"_s};
            ui::paintSymbol(p, QRectF(r), icons[a], a == 2 ? s.error : s.onSurfaceVariant, 20);
        }
    }

    // The keyboard focus point.
    const int focused = focusedRow();
    if (hasFocus() && focused >= 0) {
        // Pulled in by 1.5 for a pen 2 wide, the ring covers 0.5 to 2.5 pixels inside the part and
        // is not cut off at the widget's edge.
        const QRectF ring = QRectF(partRect(focused, focusPart_)).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::withOpacity(s.primary, 0.7), 2));
        if (focusPart_ == Part::edit || focusPart_ == Part::duplicate || focusPart_ == Part::remove)
            p.drawEllipse(ring);
        else
            p.drawRoundedRect(ring, 8, 8);
    }
}

// ---------------------------------------------------------------------------
// Keyboard

QList<TableRows::Part> TableRows::partsOf(int row) const {
    // The order is the one Tab and the arrow keys follow. The row itself comes first, and the
    // photos part exists just when there are photos. A valid row has at least four parts, so
    // taking its last one is allowed.
    if (row < 0 || row >= rows_.size()) return {};
    if (rows_[row].entry.photos.isEmpty()) return {Part::open, Part::edit, Part::duplicate, Part::remove};
    return {Part::open, Part::photos, Part::edit, Part::duplicate, Part::remove};
}

// -1 when no point has been set or its entry is no longer listed, so callers have to check before
// indexing.
int TableRows::focusedRow() const {
    if (focusId_.isEmpty()) return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry.id == focusId_) return i;
    return -1;
}

void TableRows::setFocusAt(int row, Part part) {
    if (row < 0 || row >= rows_.size()) return;
    // Moving down from the photos of one row to a row without any lands on the row itself.
    if (!partsOf(row).contains(part)) part = Part::open;
    focusId_ = rows_[row].entry.id;
    focusPart_ = part;
    update();
    focusMoved();
}

// In the widget's own coordinates, and the one source for the focus ring, for scrolling and for
// screen readers. The photo rectangle repeats the geometry of placeStrip() and has to change with
// it.
QRect TableRows::partRect(int row, Part part) const {
    if (row < 0 || row >= rows_.size()) return {};
    const TableRow& r = rows_[row];
    switch (part) {
    case Part::open: return QRect(0, r.y, width(), r.height);
    case Part::photos: return QRect(columns_.x(4), r.y + kRowPadding, TableColumns::photos - kCellGap, 42);
    case Part::edit: return actionRect(row, 0);
    case Part::duplicate: return actionRect(row, 1);
    case Part::remove: return actionRect(row, 2);
    }
    return {};
}

QString TableRows::rowName(int row) const {
    if (row < 0 || row >= rows_.size()) return {};
    const TableRow& r = rows_[row];
    return r.weekday + u", "_s + r.date;
}

QString TableRows::partName(int row, Part part) const {
    switch (part) {
    case Part::open: return rowName(row);
    case Part::photos: {
        const QString photos =
            l10n_.pick(u"Fotos (beliebig viele)"_s, u"Photos (as many as you like)"_s, u"Foto (sa të doni)"_s);
        // The first word of the label and the count, as in "Fotos: 4".
        return photos.section(u' ', 0, 0) + u": "_s + QString::number(rows_.value(row).entry.photos.size());
    }
    case Part::edit: return rowActionText(l10n_, 0);
    case Part::duplicate: return rowActionText(l10n_, 1);
    case Part::remove: return rowActionText(l10n_, 2);
    }
    return {};
}

// Shared by the keyboard and by the accessibility actions, so both run the same callbacks as a
// click. The copy also gives the gallery its photos, whatever happens to the rows meanwhile.
void TableRows::activate(int row, Part part) {
    if (row < 0 || row >= rows_.size()) return;
    const WorkEntry entry = rows_[row].entry;  // the action may change the rows
    const std::function<void(const WorkEntry&)>* run = nullptr;
    switch (part) {
    case Part::open: run = &actions_.open; break;
    case Part::photos:
        async::spawn(showPhotoGallery(container_, this, entry.photos, 0), u"photo gallery failed"_s, u"sites"_s);
        return;
    case Part::edit: run = &actions_.edit; break;
    case Part::duplicate: run = &actions_.duplicate; break;
    case Part::remove: run = &actions_.remove; break;
    }
    if (*run) (*run)(entry);
}

void TableRows::keyPressEvent(QKeyEvent* event) {
    const int row = focusedRow();
    // Combinations with Ctrl, Alt or Meta are passed on, so shortcuts further up still work.
    if (row < 0 || event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QList<Part> parts = partsOf(row);
    const int at = int(parts.indexOf(focusPart_));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activate(row, focusPart_); return;
    case Qt::Key_Up:
        // At the first or last row the key is swallowed all the same, so a scroll area around the
        // table does not take it and scroll.
        if (row > 0) setFocusAt(row - 1, focusPart_);
        return;
    case Qt::Key_Down:
        if (row + 1 < rows_.size()) setFocusAt(row + 1, focusPart_);
        return;
    case Qt::Key_Left:
        if (at > 0) setFocusAt(row, parts[at - 1]);
        return;
    case Qt::Key_Right:
        if (at + 1 < parts.size()) setFocusAt(row, parts[at + 1]);
        return;
    case Qt::Key_Home: setFocusAt(0, focusPart_); return;
    case Qt::Key_End: setFocusAt(int(rows_.size()) - 1, focusPart_); return;
    default: QWidget::keyPressEvent(event);
    }
}

// Tab walks through the parts as if they were widgets. From the last part of a row it goes to the
// next row itself; Shift+Tab enters the row above at its last part. At either end the base class
// takes over and the focus leaves the table, which would otherwise trap it.
bool TableRows::focusNextPrevChild(bool next) {
    const int row = focusedRow();
    if (hasFocus() && row >= 0) {
        const QList<Part> parts = partsOf(row);
        const int at = int(parts.indexOf(focusPart_));
        if (next && at + 1 < parts.size()) {
            setFocusAt(row, parts[at + 1]);
            return true;
        }
        if (next && row + 1 < rows_.size()) {
            setFocusAt(row + 1, Part::open);
            return true;
        }
        if (!next && at > 0) {
            setFocusAt(row, parts[at - 1]);
            return true;
        }
        if (!next && row > 0) {
            setFocusAt(row - 1, partsOf(row - 1).constLast());
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void TableRows::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (rows_.isEmpty()) return;
    // Tab enters at the first part of the first row, Shift+Tab at the last
    // part of the last row; any other way keeps the point where it was.
    // A click sets the point itself (and nothing scrolls under the pointer).
    if (event->reason() == Qt::TabFocusReason) {
        setFocusAt(0, Part::open);
        return;
    }
    if (event->reason() == Qt::BacktabFocusReason) {
        setFocusAt(int(rows_.size()) - 1, partsOf(int(rows_.size()) - 1).constLast());
        return;
    }
    // On the first focus, or when the old row is gone, the point needs a row to stand on. For a
    // click the press event that follows moves it to the place clicked.
    if (focusedRow() < 0) {
        focusId_ = rows_.first().entry.id;
        focusPart_ = Part::open;
    }
    update();
    announceFocus();
}

void TableRows::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TableRows::focusMoved() {
    const int row = focusedRow();
    if (row < 0 || !hasFocus()) return;
    const QRect target = partRect(row, focusPart_);
    // Goes through all ancestors, because scroll areas can be nested: the table's own one moves
    // sideways, and one further out can move up and down. Each is asked to show the part.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        const QPoint centre = mapTo(area->widget(), target.center());
        // Half the size plus 8 as margin brings the whole part into view, not just its centre: a
        // 34 pixel action asks for 17 + 8 = 25 on each side.
        area->ensureVisible(centre.x(), centre.y(), target.width() / 2 + 8, target.height() / 2 + 8);
    }
    announceFocus();
}

void TableRows::announceFocus() {
    if (!hasFocus()) return;
    // Skips building the interfaces when no assistive tool is listening. The event names the row
    // or part, because the widget itself keeps the focus while the point moves within it.
    if (QAccessible::isActive()) {
        if (auto* table = QAccessible::queryAccessibleInterface(this))
            if (QAccessibleInterface* focused = table->focusChild()) {
                QAccessibleEvent event(focused, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
    }
}

// ---------------------------------------------------------------------------
// Accessibility: the rows and their parts as children of the table's rows.

namespace {

// One row (no part) or one part of a row, known by the row's id.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the row's id and a guarded pointer, so it can outlive both the row and the widget; it
    // then reports itself invalid.
    RowAccessible(TableRows* rows, QString id, std::optional<Part> part)
        : rows_(rows), id_(std::move(id)), part_(part) {}

    // Searched on each call, since the position changes with the list.
    int index() const {
        if (!rows_) return -1;
        const auto& all = rows_->rows();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].entry.id == id_) return i;
        return -1;
    }
    bool isValid() const override {
        const int row = index();
        // The photos part turns invalid when the entry loses its photos, even though the row is
        // still there.
        return row >= 0 && (!part_ || rows_->partsOf(row).contains(*part_));
    }
    // Rows and parts are painted, so there is no QObject to name.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return rows_ ? rows_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return int(childParts().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (part_ || !child) return -1;
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        return part_ ? rows_->partName(index(), *part_) : rows_->rowName(index());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = rows_->partRect(index(), part_.value_or(Part::open));
        // Accessibility works in screen coordinates, the rows in their own.
        return QRect(rows_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return part_ ? QAccessible::Button : QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        st.focusable = true;
        // The part has to match too, so a row is not reported as focused while one of its buttons
        // is.
        st.focused = rows_->hasFocus() && rows_->focusedRow() == index() &&
                     rows_->focusedPart() == part_.value_or(Part::open);
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the action interface is the second base class and lies at
        // another address than the object itself.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == pressAction())
            rows_->activate(index(), part_.value_or(Part::open));
        else if (name == setFocusAction()) {
            // The widget has to have the focus first: setFocusAt() scrolls and announces just when
            // it does. The reason given leaves the point where it was until the next line moves
            // it.
            rows_->setFocus(Qt::OtherFocusReason);
            rows_->setFocusAt(index(), part_.value_or(Part::open));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    std::optional<Part> part() const { return part_; }
    const QString& id() const { return id_; }
    // A row's parts other than itself.
    QList<Part> childParts() const {
        // A part has no children, and the row leaves out its open part because it stands for that
        // one itself.
        if (part_ || !isValid()) return {};
        QList<Part> parts = rows_->partsOf(index());
        parts.removeAll(Part::open);
        return parts;
    }

private:
    QPointer<TableRows> rows_;
    QString id_;
    std::optional<Part> part_;
};

// The rows widget as a list of its rows; keeps the interfaces of the rows
// and parts it handed out, one per row id and part, until it goes.
class TableRowsAccessible final : public QAccessibleWidget {
public:
    explicit TableRowsAccessible(TableRows* rows) : QAccessibleWidget(rows, QAccessible::List) {}
    ~TableRowsAccessible() override {
        // Each id is checked first, because Qt may already have dropped that interface.
        for (const QAccessible::Id id : std::as_const(ids_))
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }

    TableRows* rows() const { return static_cast<TableRows*>(widget()); }

    // The row itself stands for its open part.
    QAccessibleInterface* item(const QString& id, std::optional<Part> part) {
        if (part == Part::open) part.reset();
        // -1 marks the row itself. Folding the open part into it above keeps two interfaces from
        // standing for the same thing.
        const std::pair<QString, int> key(id, part ? int(*part) : -1);
        if (const auto found = ids_.constFind(key); found != ids_.cend())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) return known;
        auto* made = new RowAccessible(rows(), id, part);
        // Registering hands the object to Qt's cache, so just its id is kept here. An interface
        // that was dropped meanwhile is made anew, and its id replaces the old one.
        ids_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int childCount() const override { return int(rows()->rows().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // The interfaces are made when first asked for, which changes the map, while Qt declares
        // this method const.
        return const_cast<TableRowsAccessible*>(this)->item(rows()->rows()[index].entry.id, std::nullopt);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        // A button is a child of its row and not of the table, so it gives -1 here.
        return row && !row->part() ? row->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = rows()->mapFromGlobal(QPoint(x, y));
        const int row = rows()->rowAt(local.y());
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int row = rows()->focusedRow();
        if (!rows()->hasFocus() || row < 0) return nullptr;
        return const_cast<TableRowsAccessible*>(this)->item(rows()->rows()[row].entry.id, rows()->focusedPart());
    }

private:
    QHash<std::pair<QString, int>, QAccessible::Id> ids_;
};

TableRowsAccessible* tableOf(TableRows* rows) {
    // The cast relies on the installed factory, which makes a TableRowsAccessible for a TableRows.
    // A widget already destroyed gives null.
    return rows ? static_cast<TableRowsAccessible*>(QAccessible::queryAccessibleInterface(rows)) : nullptr;
}

QAccessibleInterface* RowAccessible::parent() const {
    auto* table = tableOf(rows_);
    // Three levels: a part belongs to its row, a row to the table.
    if (!table || !part_) return table;
    return table->item(id_, std::nullopt);
}

QAccessibleInterface* RowAccessible::child(int index) const {
    const QList<Part> parts = childParts();
    if (index < 0 || index >= parts.size()) return nullptr;
    auto* table = tableOf(rows_);
    return table ? table->item(id_, parts[index]) : nullptr;
}

QAccessibleInterface* tableRowsAccessible(const QString&, QObject* object) {
    if (auto* rows = qobject_cast<TableRows*>(object)) return new TableRowsAccessible(rows);
    // Returning null lets Qt go on to its other factories for widgets of other kinds.
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

SiteLogTable::SiteLogTable(state::ProviderContainer& container, SiteLogActions actions, QWidget* parent)
    : AppCard({.insets = {0, 0, 0, 0}, .radius = 16}, parent), watcher_(container), actions_(std::move(actions)) {
    setObjectName(u"siteLogTable"_s);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // fitWidth() makes the area as tall as its content, so vertical scrolling is left to whatever
    // surrounds the card.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    scroll_->setFocusPolicy(Qt::NoFocus);  // the rows scroll it to what the keyboard reaches
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The content takes the size of header and rows by itself, which is why the scroll area is
    // told not to resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    header_ = new TableHeader(container, content_);
    // Gets the member, because the constructor's parameter has been moved from.
    rows_ = new TableRows(container, actions_, content_);
    column->addWidget(header_);
    column->addWidget(rows_);
    // Takes ownership of the content widget, which was made without a parent. The layout has to be
    // in place before this call.
    scroll_->setWidget(content_);
    contentLayout()->addWidget(scroll_);

    watcher_.watch(customColumnsStreamProvider, [this](const state::AsyncValue<QList<CustomColumn>>& v) {
        // The list comes again after every write anywhere: the same columns
        // change nothing (and an open column menu stays open).
        QList<CustomColumn> next = v.valueOr({});
        // The width test lets the first list through even when it is empty and so equals the
        // initial one; without it the header would not be set up from here. Loading or failed
        // columns count as an empty list.
        if (sameColumns(next, custom_) && columns_.width > 0) return;
        custom_ = std::move(next);
        refresh(true);
    });
    watcher_.watch(canManageTeamProvider, [this](bool manager) {
        manager_ = manager;
        // The role changes the header alone, so the rows may keep their layout.
        refresh(false);
    });
    // Weekdays, dates, hours and shift lines are stored as text, so another language means laying
    // out each row again.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { refresh(true); });
}

void SiteLogTable::setEntries(const QList<WorkEntry>& entries) {
    entries_ = entries;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // Unchanged entries keep their layout. fitWidth() has to follow, because the new height
    // decides how tall the scroll area is.
    rows_->setRows(entries_, columns_, custom_, l10n, false);
    fitWidth();
}

void SiteLogTable::refresh(bool relayoutAll) {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // The minimum width on the next line depends on this count. Header and rows then get the same
    // columns_.
    columns_.customCount = int(custom_.size());
    columns_.width = std::max(width(), TableColumns::minimumWidth(columns_.customCount));
    header_->setFixedWidth(columns_.width);
    header_->setup(columns_, custom_, manager_, l10n);
    rows_->setRows(entries_, columns_, custom_, l10n, relayoutAll);
    fitWidth();
}

void SiteLogTable::fitWidth() {
    const int wanted = std::max(width(), TableColumns::minimumWidth(columns_.customCount));
    // Laying out again with the same width would be wasted work on each new list. When the width
    // did change, unchanged rows may still keep their heights, because just the actions column
    // stretches.
    if (wanted != columns_.width) {
        columns_.width = wanted;
        header_->setFixedWidth(wanted);
        header_->setColumns(columns_);
        rows_->setRows(entries_, columns_, custom_, watcher_.read(appL10nProvider), false);
    }
    content_->adjustSize();
    const bool sideways = columns_.width > width();
    // The scroll bar takes its height from the area, so it is added when the table is wider than
    // the card; otherwise it would hide the end of the last row.
    const int bar = sideways ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    scroll_->setFixedHeight(kHeaderHeight + rows_->height() + bar);
}

void SiteLogTable::resizeEvent(QResizeEvent* event) {
    AppCard::resizeEvent(event);
    // The new height set there can cause another resize, but the width is the same then, so the
    // second pass changes nothing and it ends.
    fitWidth();
}

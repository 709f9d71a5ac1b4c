/*
 * Offers completions for a line edit in a list that floats over the window. User edits, focus and
 * new options lead to refresh(), which computes the rows, creates the popup when needed, fills it,
 * places it and shows it. Keys reach the list through the event filter on the line edit, because
 * the popup never holds the focus; a key or a click that chooses a row ends in take(). The popup
 * is a child of the window, not of the field, so the field itself must delete it, move it with its
 * ancestors and hide it with them.
 */
#include "ui/suggestion_field.h"

#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

// The change is made in place and one character for one, so the cursor position stays valid. Only
// white space starts a new word: "anna maria" becomes "Anna Maria", but "jean-luc" becomes
// "Jean-luc". The result is Acceptable for any input, so no typing is refused.
QValidator::State WordCapitals::validate(QString& input, int&) const {
    for (qsizetype i = 0; i < input.size(); ++i)
        if ((i == 0 || input.at(i - 1).isSpace()) && input.at(i).isLower()) input[i] = input.at(i).toUpper();
    return Acceptable;
}

namespace {

constexpr int shadowMargin = 10;  // room around the panel for its shadow
constexpr int rowHeight = 36;     // a dense list row
constexpr int twoLineRowHeight = 52;
constexpr int panelPadding = 6;

// Item data beside the title (display role).
constexpr int textRole = Qt::UserRole + 1;
constexpr int subtitleRole = Qt::UserRole + 2;
constexpr int iconRole = Qt::UserRole + 3;
constexpr int iconColorRole = Qt::UserRole + 4;

// Must give the same height as RowDelegate::sizeHint. The popup sums these values to size its
// panel while the view lays out its rows by the delegate; a difference would cut off the last row
// or leave a gap.
int heightOf(const SuggestionField::Option& option) {
    return option.subtitle.isEmpty() ? rowHeight : twoLineRowHeight;
}

// One option row: icon, title and subtitle, and a tint while it is the
// highlighted one.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {option.rect.width(), index.data(subtitleRole).toString().isEmpty() ? rowHeight : twoLineRowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = Theme::of();
        const auto* view = qobject_cast<const QListWidget*>(option.widget);
        // The list allows no selection, so the style state does not tell which row is highlighted;
        // the view's current row does.
        const bool current = view && view->currentRow() == index.row();
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (current || hovered) {
            QPainterPath path;
            path.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 8, 8);
            p->fillPath(path, withOpacity(theme.colorScheme.onSurface, current ? 0.10 : 0.05));
        }
        QRect textRect = option.rect.adjusted(16, 0, -16, 0);
        const QString icon = index.data(iconRole).toString();
        if (!icon.isEmpty()) {
            const QRect box(textRect.left(), option.rect.center().y() - 10, 20, 20);
            const auto role = static_cast<ColorRole>(index.data(iconColorRole).toInt());
            paintSymbol(*p, box, icon, roleColor(theme.colorScheme, role), 20);
            // right() is the last pixel inside the box. With the box at 16 to 35 the text starts
            // at 48, which leaves a gap of 12.
            textRect.setLeft(box.right() + 13);
        }
        const QString subtitle = index.data(subtitleRole).toString();
        const TextStyle style = roleStyle(theme.textTheme, TextRole::bodyMedium);
        p->setFont(style.font());
        p->setPen(theme.colorScheme.onSurface);
        if (subtitle.isEmpty()) {
            p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
        } else {
            // The two lines fill a row of 52 evenly: 7 above, 20 for the title, 18 for the
            // subtitle and 7 below.
            const QRect top(textRect.left(), textRect.top() + 7, textRect.width(), 20);
            p->drawText(top, Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, top.width()));
            const TextStyle small = roleStyle(theme.textTheme, TextRole::bodySmall);
            p->setFont(small.font());
            p->setPen(theme.colorScheme.onSurfaceVariant);
            const QRect bottom(textRect.left(), top.bottom() + 1, textRect.width(), 18);
            p->drawText(bottom, Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(subtitle, Qt::ElideRight, bottom.width()));
        }
        p->restore();
    }
};

QList<SuggestionField::Option> plainOptions(const QStringList& texts) {
    QList<SuggestionField::Option> out;
    out.reserve(texts.size());
    for (const QString& t : texts) out.append({.text = t});
    return out;
}

}  // namespace

// The floating list: an overlay of the window with a raised, rounded panel.
class SuggestionPopup final : public QWidget {
public:
    explicit SuggestionPopup(QWidget* window) : QWidget(window) {
        // Neither the popup, the list nor its viewport may take the focus. A click would otherwise
        // take it from the line edit, whose FocusOut hides the list before the click is complete.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(shadowMargin, shadowMargin + panelPadding, shadowMargin,
                                   shadowMargin + panelPadding);
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("suggestionList"));
        list_->setFocusPolicy(Qt::NoFocus);
        list_->viewport()->setFocusPolicy(Qt::NoFocus);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        list_->setMouseTracking(true);
        // The view does not own its delegate, so the list is made its parent.
        list_->setItemDelegate(new RowDelegate(list_));
        list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
        list_->viewport()->setAutoFillBackground(false);
        layout->addWidget(list_);
        onThemeChanged(this, [this] { update(); });
    }

    QListWidget* list() const { return list_; }

    void setOptions(const QList<SuggestionField::Option>& options) {
        // Equal options leave the list untouched, which keeps the highlight and the scroll
        // position when a refresh brings nothing new.
        if (options_ == options) return;
        options_ = options;
        contentHeight_ = 0;
        list_->clear();
        for (const SuggestionField::Option& o : options) {
            // An item made with the list as its parent appends itself, so row numbers match the
            // indexes in options.
            auto* item = new QListWidgetItem(o.title.isEmpty() ? o.text : o.title, list_);
            item->setData(textRole, o.text);
            item->setData(subtitleRole, o.subtitle);
            item->setData(iconRole, o.icon);
            item->setData(iconColorRole, int(o.iconRole));
            if (!o.subtitle.isEmpty()) item->setToolTip(plainToolTip(o.subtitle));
            contentHeight_ += heightOf(o);
        }
        // The highlight starts at the first option after every change.
        list_->setCurrentRow(options.isEmpty() ? -1 : 0);
    }
    QStringList shownOptions() const {
        QStringList out;
        for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
        return out;
    }
    void setLimits(int maxWidth, int maxHeight) {
        maxWidth_ = maxWidth;
        maxHeight_ = maxHeight;
    }

    // Places the panel under (or above) `field`, inside the window.
    void place(QWidget* field) {
        QWidget* window = parentWidget();
        // The panel is as wide as the field but at least 180, and the limit wins over both: with a
        // limit of 320, a field of 100 gives 180 and one of 500 gives 320.
        const int panelWidth = std::min(maxWidth_, std::max(field->width(), 180));
        // Three one-line rows need 3 * 36 + 12 = 120. Ten need 372, which a limit of 220 cuts, and
        // the list scrolls.
        const int panelHeight = std::min(maxHeight_, contentHeight_ + 2 * panelPadding);
        const QPoint below = field->mapTo(window, QPoint(0, field->height() + 4));
        const QPoint above = field->mapTo(window, QPoint(0, -4 - panelHeight));
        // The panel goes above only if it does not fit below and does fit above. For a window 600
        // high, a field 30 high at y = 560 and a panel of 120, below would end at 714, so the
        // panel goes to y = 436. If neither side has room, it stays below.
        const bool fitsBelow = below.y() + panelHeight <= window->height() || above.y() < 0;
        QPoint at = fitsBelow ? below : above;
        // The inner max keeps the upper bound from falling under the lower one, which std::clamp
        // does not allow; a panel wider than the window starts at x = 0.
        at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - panelWidth)));
        // The widget is larger than the panel by the shadow margin on each side, so it is shifted
        // by that margin to put the panel's edge, not the shadow's, at the computed point.
        setGeometry(at.x() - shadowMargin, at.y() - shadowMargin, panelWidth + 2 * shadowMargin,
                    panelHeight + 2 * shadowMargin);
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = Theme::of();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF panel = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
        const qreal radius = theme.popupMenu.radius;
        // A soft shadow of depth 4: a few widening rounded outlines.
        const qreal strength = theme.brightness == Brightness::dark ? 0.30 : 0.12;
        // Each outline is filled whole with a faint black, so the layers add up and the shadow is
        // darkest near the panel. The widest reaches 6 * 1.2 = 7.2 below the panel, which must
        // stay within shadowMargin or it would be clipped.
        for (int i = 1; i <= 6; ++i) {
            QPainterPath ring;
            ring.addRoundedRect(panel.adjusted(-i * 0.8, -i * 0.5, i * 0.8, i * 1.2), radius + i, radius + i);
            p.fillPath(ring, QColor(0, 0, 0, int(255 * strength / (i + 1))));
        }
        QPainterPath path;
        path.addRoundedRect(panel, radius, radius);
        const QColor fill = theme.popupMenu.color.isValid() ? theme.popupMenu.color
                                                            : theme.colorScheme.surfaceContainerHigh;
        p.fillPath(path, fill);
        if (theme.popupMenu.border.color.isValid()) {
            p.setPen(QPen(theme.popupMenu.border.color, theme.popupMenu.border.width));
            p.drawPath(path);
        }
    }

private:
    QListWidget* list_;
    QList<SuggestionField::Option> options_;
    int contentHeight_ = 0;
    int maxWidth_ = SuggestionField::maxPopupWidth;
    int maxHeight_ = SuggestionField::maxPopupHeight;
};

SuggestionField::SuggestionField(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    // QLineEdit emits textEdited for user input only, so the setText in take() does not open the
    // list again. The signal goes out before refresh(), so a directly connected slot can supply
    // new suggestions for this text first.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        Q_EMIT textEdited(text);
        refresh();
    });
}

// If the window was destroyed first, it took the popup with it and the guarded pointer is null,
// which makes the delete a no-op.
SuggestionField::~SuggestionField() { delete popup_.data(); }

void SuggestionField::setSuggestions(const QStringList& suggestions) {
    suggestions_ = suggestions;
    if (popupShown() || edit_->hasFocus()) refresh();
}

QStringList SuggestionField::optionsFor(const QStringList& suggestions, const QString& text) {
    const QString query = text.trimmed().toLower();
    // Text of nothing but white space counts as empty and offers everything.
    if (query.isEmpty()) return suggestions;
    QStringList out;
    for (const QString& s : suggestions)
        if (s.toLower().contains(query)) out << s;
    return out;
}

QStringList SuggestionField::options() const {
    if (!source_) return optionsFor(suggestions_, edit_->text());
    QStringList out;
    for (const Option& o : source_(edit_->text())) out << o.text;
    return out;
}

QList<SuggestionField::Option> SuggestionField::optionRows() const {
    return source_ ? source_(edit_->text()) : plainOptions(optionsFor(suggestions_, edit_->text()));
}

// An empty function brings back the substring test on the suggestions, since both option methods
// check source_ before using it.
void SuggestionField::setOptionSource(OptionSource source) {
    source_ = std::move(source);
    refreshOptions();
}

void SuggestionField::refreshOptions() {
    if (popupShown() || edit_->hasFocus()) refresh();
}

void SuggestionField::setPopupLimits(int maxWidth, int maxHeight) {
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    // A list that is already open keeps its size until it is placed again.
    if (popup_) popup_->setLimits(maxWidth, maxHeight);
}

bool SuggestionField::popupShown() const { return popup_ && popup_->isVisible(); }
QStringList SuggestionField::shownOptions() const { return popupShown() ? popup_->shownOptions() : QStringList(); }
int SuggestionField::highlighted() const { return popupShown() ? popup_->list()->currentRow() : -1; }
QListWidget* SuggestionField::popupList() const { return popup_ ? popup_->list() : nullptr; }

void SuggestionField::refresh() {
    // Suggestions can arrive while the user is elsewhere; without the focus, or while hidden, the
    // field must not open a list.
    if (!edit_->hasFocus() || !isVisible()) {
        hidePopup();
        return;
    }
    const QList<Option> opts = optionRows();
    if (opts.isEmpty()) {
        hidePopup();
        return;
    }
    QWidget* window = this->window();
    // The field may have been moved to another window since the popup was made. An overlay can
    // only lie over its own parent, so a new one is built there, with the stored limits, a new
    // click connection and a new set of watched ancestors.
    if (!popup_ || popup_->parentWidget() != window) {
        delete popup_.data();
        popup_ = new SuggestionPopup(window);
        popup_->setLimits(maxWidth_, maxHeight_);
        connect(popup_->list(), &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { take(popup_->list()->row(item)); });
        trackAncestors();
    }
    // The options come first because place() computes the height from them.
    popup_->setOptions(opts);
    popup_->place(edit_);
    popup_->show();
}

void SuggestionField::hidePopup() {
    if (popup_) popup_->hide();
}

void SuggestionField::take(int row) {
    // item() returns null for a row out of range, including -1, so such a call changes nothing.
    QListWidgetItem* item = popup_ ? popup_->list()->item(row) : nullptr;
    if (!item) return;
    // The text is copied out before any signal is sent, because a slot may refill the list and
    // destroy the item.
    const QString option = item->data(textRole).toString();
    hidePopup();
    edit_->setText(option);
    Q_EMIT selected(option);
    Q_EMIT taken(row, option);
}

// Call only while the popup exists. The highlight stops at the ends instead of wrapping: in a list
// of three, Down on row 2 stays on row 2.
void SuggestionField::moveHighlight(int step) {
    QListWidget* list = popup_->list();
    if (list->count() == 0) return;
    const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    // The tint is painted from the current row, so the row losing it and the row gaining it both
    // need repainting.
    list->viewport()->update();
}

// When an ancestor moves, the field moves within the window without an event of its own, so each
// parent up to and including the window is watched. Filters from an earlier chain are removed
// first; guarded pointers skip ancestors destroyed since.
void SuggestionField::trackAncestors() {
    for (const auto& w : ancestors_)
        if (w) w->removeEventFilter(this);
    ancestors_.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        ancestors_ << w;
        if (w->isWindow()) break;
    }
}

bool SuggestionField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        switch (event->type()) {
        case QEvent::FocusIn: refresh(); break;
        case QEvent::FocusOut: hidePopup(); break;
        case QEvent::Hide: hidePopup(); break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool shown = popupShown();
            if (shown && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
                moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
                // The key is consumed so that the line edit does not act on it as well.
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (shown && popup_->list()->currentItem()) {
                    take(popup_->list()->currentRow());
                    return true;
                }
                Q_EMIT submitted();
                // Unlike a key that takes an option, this one is passed on, so the line edit still
                // handles Return and emits its own signals.
                break;
            }
            // Escape is consumed only while the list shows. The first press closes the list, and
            // the next one reaches the line edit and whatever surrounds it, such as a dialog.
            if (shown && key->key() == Qt::Key_Escape) {
                hidePopup();
                return true;
            }
            break;
        }
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (popupShown()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest: popup_->place(edit_); break;
        // Hiding a page inside the window does not hide the popup, which is the window's child, so
        // it is hidden here.
        case QEvent::Hide: hidePopup(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui

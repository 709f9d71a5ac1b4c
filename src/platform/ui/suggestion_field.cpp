#include "ui/suggestion_field.h"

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

QValidator::State WordCapitals::validate(QString& input, int&) const {
    for (qsizetype i = 0; i < input.size(); ++i)
        if ((i == 0 || input.at(i - 1).isSpace()) && input.at(i).isLower()) input[i] = input.at(i).toUpper();
    return Acceptable;
}

namespace {

constexpr int shadowMargin = 10;  // room around the panel for its shadow
constexpr int rowHeight = 36;     // a dense list row
constexpr int panelPadding = 6;

// One option row: the text, and a tint while it is the highlighted one.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = Theme::of();
        const auto* view = qobject_cast<const QListWidget*>(option.widget);
        const bool current = view && view->currentRow() == index.row();
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (current || hovered) {
            QPainterPath path;
            path.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 8, 8);
            p->fillPath(path, withOpacity(theme.colorScheme.onSurface, current ? 0.10 : 0.05));
        }
        const TextStyle style = roleStyle(theme.textTheme, TextRole::bodyMedium);
        p->setFont(style.font());
        p->setPen(theme.colorScheme.onSurface);
        const QRect textRect = option.rect.adjusted(16, 0, -16, 0);
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
        p->restore();
    }
};

}  // namespace

// The floating list: an overlay of the window with a raised, rounded panel.
class SuggestionPopup final : public QWidget {
public:
    explicit SuggestionPopup(QWidget* window) : QWidget(window) {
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
        list_->setItemDelegate(new RowDelegate(list_));
        list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
        list_->viewport()->setAutoFillBackground(false);
        layout->addWidget(list_);
        onThemeChanged(this, [this] { update(); });
    }

    QListWidget* list() const { return list_; }

    void setOptions(const QStringList& options) {
        if (shownOptions() == options) return;
        list_->clear();
        list_->addItems(options);
        // The highlight starts at the first option after every change.
        list_->setCurrentRow(options.isEmpty() ? -1 : 0);
    }
    QStringList shownOptions() const {
        QStringList out;
        for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
        return out;
    }

    // Places the panel under (or above) `field`, inside the window.
    void place(QWidget* field) {
        QWidget* window = parentWidget();
        const int panelWidth = std::min(SuggestionField::maxPopupWidth, std::max(field->width(), 180));
        const int panelHeight =
            std::min(SuggestionField::maxPopupHeight, list_->count() * rowHeight + 2 * panelPadding);
        const QPoint below = field->mapTo(window, QPoint(0, field->height() + 4));
        const QPoint above = field->mapTo(window, QPoint(0, -4 - panelHeight));
        const bool fitsBelow = below.y() + panelHeight <= window->height() || above.y() < 0;
        QPoint at = fitsBelow ? below : above;
        at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - panelWidth)));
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
};

SuggestionField::SuggestionField(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        Q_EMIT textEdited(text);
        refresh();
    });
}

SuggestionField::~SuggestionField() { delete popup_.data(); }

void SuggestionField::setSuggestions(const QStringList& suggestions) {
    suggestions_ = suggestions;
    if (popupShown() || edit_->hasFocus()) refresh();
}

QStringList SuggestionField::optionsFor(const QStringList& suggestions, const QString& text) {
    const QString query = text.trimmed().toLower();
    if (query.isEmpty()) return suggestions;
    QStringList out;
    for (const QString& s : suggestions)
        if (s.toLower().contains(query)) out << s;
    return out;
}

QStringList SuggestionField::options() const { return optionsFor(suggestions_, edit_->text()); }

bool SuggestionField::popupShown() const { return popup_ && popup_->isVisible(); }
QStringList SuggestionField::shownOptions() const { return popupShown() ? popup_->shownOptions() : QStringList(); }
int SuggestionField::highlighted() const { return popupShown() ? popup_->list()->currentRow() : -1; }
QListWidget* SuggestionField::popupList() const { return popup_ ? popup_->list() : nullptr; }

void SuggestionField::refresh() {
    const QStringList opts = options();
    if (!edit_->hasFocus() || !isVisible() || opts.isEmpty()) {
        hidePopup();
        return;
    }
    QWidget* window = this->window();
    if (!popup_ || popup_->parentWidget() != window) {
        delete popup_.data();
        popup_ = new SuggestionPopup(window);
        connect(popup_->list(), &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { take(item->text()); });
        trackAncestors();
    }
    popup_->setOptions(opts);
    popup_->place(edit_);
    popup_->show();
}

void SuggestionField::hidePopup() {
    if (popup_) popup_->hide();
}

void SuggestionField::take(const QString& option) {
    hidePopup();
    edit_->setText(option);
    Q_EMIT selected(option);
}

void SuggestionField::moveHighlight(int step) {
    QListWidget* list = popup_->list();
    if (list->count() == 0) return;
    const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    list->viewport()->update();
}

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
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (shown && popup_->list()->currentItem()) {
                    take(popup_->list()->currentItem()->text());
                    return true;
                }
                Q_EMIT submitted();
                break;
            }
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
        case QEvent::Hide: hidePopup(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui

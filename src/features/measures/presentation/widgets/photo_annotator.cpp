/*
 * Lets the user draw measuring lines on a photo in a page over the window and hands the changed
 * photo to the awaiting caller. Points are kept as fractions of the picture, so a tap and the line
 * painted from it agree at any window size. The canvas turns a click into a fraction; the page
 * keeps the first as pending, and after the second asks for the measurement and appends a line.
 * The page owns the lines and passes a copy to the canvas for painting. Saving, cancelling and the
 * page's destruction all settle one answer, and the first of them counts.
 */
#include "features/measures/presentation/widgets/photo_annotator.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/new_id.h"
#include "features/entries/presentation/photo_loader.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFuture>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace annotator {

// Starts from the full width and falls back to the full height when that is too tall. In a space
// of 400 by 300 from the origin, aspect 2 gives 400 by 200 with its top at 50; aspect 1 would need
// a height of 400, so it becomes 300 by 300 with its left at 50. The negated test also turns away
// NaN, which a plain "aspect <= 0" would let through.
QRectF imageBox(const QRectF& space, double aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect) || space.isEmpty()) return {};
    QSizeF size(space.width(), space.width() / aspect);
    if (size.height() > space.height()) size = QSizeF(space.height() * aspect, space.height());
    return QRectF(space.center().x() - size.width() / 2, space.center().y() - size.height() / 2, size.width(),
                  size.height());
}

// The edges belong to the box. In a box 300 wide from x 50, a tap at 200 gives 0.5 and one at 350
// gives 1. The empty box is turned away first, which also rules out a division by zero.
std::optional<QPointF> tapFraction(QPointF position, const QRectF& box) {
    if (box.isEmpty()) return std::nullopt;
    if (position.x() < box.left() || position.x() > box.right() || position.y() < box.top() ||
        position.y() > box.bottom())
        return std::nullopt;
    const double x = std::clamp((position.x() - box.left()) / box.width(), 0.0, 1.0);
    const double y = std::clamp((position.y() - box.top()) / box.height(), 0.0, 1.0);
    return QPointF(x, y);
}

// The inverse of tapFraction(): 0.5 in a box 300 wide from x 50 gives 200 again.
QPointF pointIn(const QRectF& box, double fx, double fy) {
    return {box.left() + fx * box.width(), box.top() + fy * box.height()};
}

// Leaves 7 at each side and 4 above and below. A text of 40 by 16 around (100, 50) gets a plate of
// 54 by 24 from (73, 38).
QRectF labelPlate(QSizeF text, QPointF centre) {
    const QSizeF plate(text.width() + 14, text.height() + 8);
    return QRectF(centre.x() - plate.width() / 2, centre.y() - plate.height() / 2, plate.width(), plate.height());
}

void paintLines(QPainter& p, const QRectF& box, const QList<MeasureLine>& lines, std::optional<QPointF> pending,
                const QColor& lineColor, const QFont& font) {
    // Saved here and restored at the end, so the caller's pen, brush and hints outlast the
    // drawing; the canvas goes on to paint its badge with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const MeasureLine& line : lines) {
        const QPointF a = pointIn(box, line.x1, line.y1);
        const QPointF b = pointIn(box, line.x2, line.y2);
        // Set again for each line, because the dots and the label of the line before leave another
        // pen behind.
        p.setPen(QPen(lineColor, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(Qt::NoPen);
        p.setBrush(lineColor);
        p.drawEllipse(a, 5, 5);
        p.drawEllipse(b, 5, 5);
        if (line.label.trimmed().isEmpty()) continue;
        // Laid out left to right, whatever the text's own direction.
        QTextLayout layout(line.label, font, p.device());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine text = layout.createLine();
        layout.endLayout();
        // With no wrapping and no line width set, the natural width is that of the whole label, so
        // the plate fits it exactly and the text can be centred by hand.
        const QSizeF size(text.naturalTextWidth(), text.height());
        const QPointF mid = (a + b) / 2;
        QPainterPath plate;
        plate.addRoundedRect(labelPlate(size, mid), 6, 6);
        // 72 % of 255 is 183.6, rounded to an alpha of 184.
        p.fillPath(plate, QColor(0, 0, 0, int(std::lround(0.72 * 255))));
        p.setPen(Qt::white);
        layout.draw(&p, QPointF(mid.x() - size.width() / 2, mid.y() - size.height() / 2));
    }
    if (pending) {
        p.setPen(Qt::NoPen);
        p.setBrush(lineColor);
        p.drawEllipse(pointIn(box, pending->x(), pending->y()), 6, 6);
    }
    p.restore();
}

QFont labelFont() {
    const ui::TextStyle style = ui::roleStyle(ui::Theme::of().textTheme, ui::TextRole::labelMedium);
    return style.withFamily(loadAppFonts().mono).font();
}

}  // namespace annotator

namespace photo_annotator_detail {

namespace {
constexpr int kCanvasMargin = 16;
}

AnnotatorCanvas::AnnotatorCanvas(const Attachment& photo, QString badge, QWidget* parent)
    : QWidget(parent), badge_(std::move(badge)) {
    setObjectName(u"annotatorCanvas"_s);
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    spinner_ = new ui::CircularProgress(26, 2.5, this);
    spinner_->setObjectName(u"annotatorSpinner"_s);
    ui::onThemeChanged(this, [this] { update(); });
    // load() dereferences the source without a test of its own, so it may be started only for a
    // photo that has one.
    if (photo_loader::sourceOf(photo)) async::spawn(load(photo), u"loading a photo failed"_s, u"measures"_s);
}

// Takes the photo by value: the coroutine outlives the constructor call whose reference it was
// given, and so needs its own copy.
QCoro::Task<void> AnnotatorCanvas::load(Attachment photo) {
    QPointer<AnnotatorCanvas> self = this;
    const auto source = photo_loader::sourceOf(photo);
    auto loading = photo_loader::load(*source, photo_loader::Detail::full, QPointer<QObject>(this));
    const QImage image = co_await std::move(loading);
    // The canvas may have been destroyed during the wait; no member may be touched before this
    // test.
    if (!self) co_return;
    if (image.isNull()) {
        Q_EMIT settled(false);
        co_return;
    }
    setImage(image);
}

void AnnotatorCanvas::setImage(const QImage& image) {
    // Keeps the division below from meeting a height of 0, and leaves a picture already shown in
    // place.
    if (image.isNull() || image.height() == 0) return;
    image_ = image;
    // Setting the aspect is what brings the canvas to life: until then imageRect() is empty, so
    // nothing is painted and no tap is passed on.
    aspect_ = double(image.width()) / double(image.height());
    spinner_->hide();
    update();
    Q_EMIT settled(true);
}

void AnnotatorCanvas::setLines(const QList<MeasureLine>& lines) {
    lines_ = lines;
    update();
}

void AnnotatorCanvas::setPending(std::optional<QPointF> pending) {
    pending_ = pending;
    update();
}

// Worked out anew from the present size on each call, so painting and taps use the same box after
// a resize. A canvas of 432 by 332 leaves a space of 400 by 300; aspect 2 then gives 400 by 200
// from (16, 66).
QRectF AnnotatorCanvas::imageRect() const {
    if (!aspect_) return {};
    const QRectF space = QRectF(rect()).adjusted(kCanvasMargin, kCanvasMargin, -kCanvasMargin, -kCanvasMargin);
    return annotator::imageBox(space, *aspect_);
}

// The spinner is in no layout, so it is centred by hand whenever the size changes.
void AnnotatorCanvas::resizeEvent(QResizeEvent*) {
    const QSize s = spinner_->sizeHint();
    spinner_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void AnnotatorCanvas::paintEvent(QPaintEvent*) {
    const QRectF box = imageRect();
    if (box.isEmpty()) return;
    const ui::ThemeData& t = ui::Theme::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    p.save();
    // The clip rounds the photo's corners and also holds for the lines and the badge: a dot on the
    // picture's edge shows only its inner part.
    p.setClipPath(clip);
    p.drawImage(box, image_);
    annotator::paintLines(p, box, lines_, pending_, t.colorScheme.secondary, annotator::labelFont());

    // The badge, 8 from the top right corner.
    const QFont font = MonoTextStyle::monoStrong(t.textTheme).withSize(13).font();
    const QFontMetricsF fm(font);
    const QSizeF text(fm.horizontalAdvance(badge_), fm.height());
    // Gives the badge text 12 at each side and 6 above and below. With the box ending at x 416 and
    // a text 50 wide, the plate runs from 334 to 408.
    const QRectF plate(box.right() - 8 - text.width() - 24, box.top() + 8, text.width() + 24, text.height() + 12);
    QPainterPath badge;
    badge.addRoundedRect(plate, 8, 8);
    p.fillPath(badge, QColor(0, 0, 0, int(std::lround(0.68 * 255))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(plate, Qt::AlignCenter, badge_);
    p.restore();
}

// Acts on the release, and where the button is let go is what counts, not where it was pressed.
void AnnotatorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !acceptsTaps_) return;
    if (const auto point = annotator::tapFraction(event->position(), imageRect())) Q_EMIT tapped(*point);
}

LineChip::LineChip(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
    setObjectName(u"lineChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 4, 2);
    row->setSpacing(2);
    auto* text = new ui::Text(label, ui::TextRole::labelLarge, this);
    row->addWidget(text, 0, Qt::AlignVCenter);
    remove_ = new QToolButton(this);
    remove_->setProperty("variant", "icon");
    remove_->setIcon(ui::symbolIcon(u"close"_s, ui::ColorRole::onSurfaceVariant));
    remove_->setIconSize({16, 16});
    remove_->setFixedSize(28, 28);
    remove_->setCursor(Qt::PointingHandCursor);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
    setFixedHeight(34);
    ui::onThemeChanged(this, [this] { update(); });
}

void LineChip::paintEvent(QPaintEvent*) {
    const ui::ThemeData& t = ui::Theme::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(t.colorScheme.surfaceContainerLow);
    // Moved in by half a pixel, so that the border, 1 wide and centred on the outline, lies wholly
    // within the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace photo_annotator_detail

using photo_annotator_detail::AnnotatorCanvas;
using photo_annotator_detail::LineChip;

// lines_ is copied from photo_, not from the parameter, which has been moved from by then; this
// relies on photo_ being declared before lines_.
PhotoAnnotator::PhotoAnnotator(state::ProviderContainer& container, QWidget* window, MeasurePhoto photo,
                               QString badge)
    : ui::OverlayPage(window), watcher_(container), photo_(std::move(photo)), lines_(photo_.lines) {
    setObjectName(u"photoAnnotator"_s);
    ui::markSurface(this);
    // The signal is sent for the whole application, so keepFocus() has to sort out the changes
    // that do not concern this page.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocus(now); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::titleLarge, this);
    hint_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
    hint_->setObjectName(u"annotatorHint"_s);
    titles->addWidget(title_);
    titles->addWidget(hint_);
    header->addLayout(titles, 1);
    close_ = ui::makeIconButton(u"close"_s, {}, this);
    close_->setObjectName(u"annotatorClose"_s);
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);

    canvas_ = new AnnotatorCanvas(photo_.attachment, std::move(badge), this);
    canvas_->setLines(lines_);
    column->addWidget(canvas_, 1);

    strip_ = new QScrollArea(this);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setFixedHeight(52);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->setWidgetResizable(true);
    chipRow_ = new QWidget;
    chipRow_->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // This stretch stays the last item of the row: it holds the chips to the left, and
    // rebuildChips() inserts in front of it.
    chips->addStretch(1);
    strip_->setWidget(chipRow_);
    strip_->viewport()->setAutoFillBackground(false);
    column->addWidget(strip_);

    caption_ = new QLineEdit(photo_.attachment.caption, this);
    caption_->setObjectName(u"annotatorCaption"_s);
    column->addWidget(caption_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = ui::makeButton(ui::ButtonVariant::outlined, {}, {}, 18, this);
    cancel_->setObjectName(u"annotatorCancel"_s);
    save_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, this);
    save_->setObjectName(u"annotatorSave"_s);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 2);
    column->addLayout(buttons);

    connect(close_, &QToolButton::clicked, this, [this] { finish(false); });
    connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
    connect(save_, &QPushButton::clicked, this, [this] { finish(true); });
    connect(canvas_, &AnnotatorCanvas::tapped, this,
            [this](QPointF point) { async::spawn(onTap(point), u"drawing a line failed"_s, u"measures"_s); });

    // Must follow the creation of all the widgets above, since it ends in retext(), which writes
    // to the titles, the buttons and the caption field.
    rebuildChips();
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    ui::onThemeChanged(this, [this] {
        retext();
        update();
    });
}

// Besides the language it reflects pending_, so whoever changes pending_ has to do so first and
// call this afterwards.
void PhotoAnnotator::retext() {
    const AppL10n l = watcher_.read(appL10nProvider);
    title_->setText(l.pick(u"Messlinien"_s, u"Measuring lines"_s, u"Vijat matëse"_s));
    if (pending_) {
        hint_->setText(l.pick(u"Zweiten Punkt antippen"_s, u"Tap the second point"_s, u"Prekni pikën e dytë"_s));
        hint_->setColorRole(ui::ColorRole::secondary);
    } else {
        hint_->setText(l.pick(u"Ersten Punkt antippen"_s, u"Tap the first point"_s, u"Prekni pikën e parë"_s));
        hint_->setColorRole(ui::ColorRole::onSurfaceVariant);
    }
    const QString cancel = l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s);
    close_->setToolTip(cancel);
    close_->setAccessibleName(cancel);
    cancel_->setText(cancel);
    save_->setText(l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    const QString caption = l.pick(u"Bildunterschrift"_s, u"Caption"_s, u"Përshkrimi"_s);
    caption_->setPlaceholderText(caption);
    caption_->setAccessibleName(caption);
    const QString remove = l.pick(u"Entfernen"_s, u"Remove"_s, u"Hiq"_s);
    for (LineChip* chip : chips_) {
        chip->removeButton()->setToolTip(remove);
        chip->removeButton()->setAccessibleName(remove);
    }
}

// The way for lines to change after construction: it keeps the page's list, the painted copy and
// the chips in step.
void PhotoAnnotator::setLines(QList<MeasureLine> lines) {
    lines_ = std::move(lines);
    canvas_->setLines(lines_);
    rebuildChips();
}

void PhotoAnnotator::rebuildChips() {
    for (LineChip* chip : chips_) {
        // The call may come from the click of a chip's own remove button, which must not be
        // deleted while its signal is running. Hiding takes the old chip out of sight until the
        // event loop deletes it.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    auto* row = static_cast<QHBoxLayout*>(chipRow_->layout());
    for (const MeasureLine& line : lines_) {
        auto* chip = new LineChip(line.label, chipRow_);
        // The last index is the stretch even while old chips still wait in the row for their
        // deletion: with two of them the count is 3, and the new chip goes in at 2.
        row->insertWidget(row->count() - 1, chip);
        // The lambda keeps the id itself, because the line belongs to a list that setLines()
        // replaces.
        const QString id = line.id;
        connect(chip->removeButton(), &QToolButton::clicked, this, [this, id] {
            QList<MeasureLine> rest = lines_;
            rest.removeIf([&](const MeasureLine& l) { return l.id == id; });
            setLines(rest);
        });
        chips_ << chip;
    }
    strip_->setVisible(!lines_.isEmpty());
    // New chips have remove buttons without a tooltip or an accessible name; this fills them in.
    retext();
}

// The first tap only stores its point and returns. The second leaves that point pending, and so
// visible, until the measurement has been answered.
QCoro::Task<void> PhotoAnnotator::onTap(QPointF point) {
    if (!pending_) {
        pending_ = point;
        canvas_->setPending(pending_);
        retext();
        co_return;
    }
    QPointer<PhotoAnnotator> self = this;
    // Without this, another tap during the question would enter here with pending_ still set and
    // open a second dialog.
    canvas_->setAcceptsTaps(false);
    auto asking = askMeasurement();
    const std::optional<QString> label = co_await std::move(asking);
    // The page may be gone, or finish() may have rejected the dialog while the page still exists;
    // in both cases the answer comes too late to change anything.
    if (!self || done_) co_return;
    canvas_->setAcceptsTaps(true);
    // Still holds a value: taps were refused during the wait, and no other method changes
    // pending_.
    const QPointF first = *pending_;
    pending_.reset();
    canvas_->setPending(std::nullopt);
    // Only a cancelled dialog drops the line. An empty text that was accepted is an answer too and
    // gives a line painted without a plate.
    if (label) {
        QList<MeasureLine> next = lines_;
        next.append(MeasureLine{.id = newId(),
                                .x1 = first.x(),
                                .y1 = first.y(),
                                .x2 = point.x(),
                                .y2 = point.y(),
                                .label = *label});
        setLines(next);
    } else {
        retext();
    }
}

QCoro::Task<std::optional<QString>> PhotoAnnotator::askMeasurement() {
    const AppL10n l = watcher_.read(appL10nProvider);
    const QString title = l.pick(u"Messung"_s, u"Measurement"_s, u"Matja"_s);
    // The dialog is a child of the page and can go with it during the wait; the guarded pointer
    // then reads null, and the answer is none.
    QPointer<ui::AppDialog> dialog = new ui::AppDialog(this, title);
    dialog->setObjectName(u"measurementDialog"_s);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(u"measurementField"_s);
    field->setAccessibleName(title);
    field->setPlaceholderText(l.pick(u"z. B. 3,5 m"_s, u"e.g. 3.5 m"_s, u"p.sh. 3,5 m"_s));
    auto* label = new ui::Text(title, ui::TextRole::labelLarge, dialog);
    label->setColorRole(ui::ColorRole::onSurfaceVariant);
    dialog->body()->addWidget(label);
    dialog->body()->addWidget(field);
    dialog->addAction(ui::ButtonVariant::text, l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s), QDialog::Rejected);
    dialog->addAction(ui::ButtonVariant::filled, l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s), QDialog::Accepted);
    connect(field, &QLineEdit::returnPressed, dialog, [d = dialog.data()] { d->done(QDialog::Accepted); });
    // Noted before the dialog opens, so that finish() can reject it at any time while it is
    // waiting.
    asking_ = dialog;
    auto wait = ui::openAndWait(dialog.data());
    field->setFocus();
    const int result = co_await std::move(wait);
    std::optional<QString> answer;
    if (dialog) {
        if (result == QDialog::Accepted) answer = dialog->findChild<QLineEdit*>(u"measurementField"_s)->text();
        // Deferred, because this may be running inside the dialog's own closing.
        dialog->deleteLater();
    }
    co_return answer;
}

// The cast holds because askMeasurement() alone sets asking_, and it does so with an AppDialog.
ui::AppDialog* PhotoAnnotator::measurementDialog() const { return static_cast<ui::AppDialog*>(asking_.data()); }

// Builds the result from the caption field and the lines as they stand; a first point still
// waiting for its second is not part of it.
void PhotoAnnotator::finish(bool save) {
    if (done_) return;
    // Must be set before the dialog is rejected: that ends the wait in onTap(), which looks at
    // done_ to know that it must not add a line. It also makes a second call do nothing.
    done_ = true;
    if (asking_) asking_->reject();
    std::optional<MeasurePhoto> result;
    if (save) {
        Attachment attachment = photo_.attachment.copyWith({.caption = caption_->text()});
        result = photo_.copyWith(std::move(attachment), lines_);
    }
    close();
    Q_EMIT finished(result);
}

void PhotoAnnotator::dismiss() { finish(false); }

// Walks the focus chain, a ring through the whole window, until it is back at the page, and keeps
// only what lies inside the page. The page itself comes first, so the list is never empty.
QList<QWidget*> PhotoAnnotator::tabStops() const {
    QList<QWidget*> stops{const_cast<PhotoAnnotator*>(this)};
    // The bit test also accepts policies that combine Tab with clicks. isVisibleTo() leaves out
    // the controls in the strip while it is hidden.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) stops << w;
    return stops;
}

bool PhotoAnnotator::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = tabStops();
    const qsizetype at = stops.indexOf(window()->focusWidget());
    const qsizetype n = stops.size();
    // Wraps at both ends: with 5 stops, Shift+Tab from 0 gives (0 + 4) % 5 = 4, and Tab from 4
    // gives 0. When the focus is on none of the stops, it goes to the page.
    QWidget* target = at < 0 ? stops.first() : stops[(at + (next ? 1 : n - 1)) % n];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A chip's button may be scrolled out of the strip, and the focus would then be out of sight.
    if (strip_->isAncestorOf(target)) strip_->ensureWidgetVisible(target);
    // Reports the key as handled, so that Qt does not go on to look for a widget outside the page.
    return true;
}

// The children go in ~QWidget, after this class's own members: the focus
// they hand on while they go must not reach keepFocus any more.
PhotoAnnotator::~PhotoAnnotator() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

// Leaves the focus alone when the application has lost it (no widget) or when it went to another
// window, such as a dialog. The setFocus() below raises the signal again, this time with the page
// itself, and ends there.
void PhotoAnnotator::keepFocus(QWidget* now) {
    if (done_ || !isVisible() || !now || now == this || isAncestorOf(now) || now->window() != window()) return;
    setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<MeasurePhoto>> showPhotoAnnotator(state::ProviderContainer& container, QWidget* context,
                                                            MeasurePhoto photo, QString badge) {
    QWidget* window = context->window();
    auto* page = new PhotoAnnotator(container, window, std::move(photo), std::move(badge));
    // The answer comes through a future, so that the wait also ends when the
    // page is destroyed with its window.
    struct Answer {
        QPromise<std::optional<MeasurePhoto>> promise;
        bool given = false;
        void settle(std::optional<MeasurePhoto> result) {
            // A page that finishes is destroyed later, so both signals arrive; exchange() lets the
            // first one through and keeps the later "none" from following a saved photo.
            if (std::exchange(given, true)) return;
            promise.addResult(std::move(result));
            promise.finish();
        }
    };
    // Shared by the two connections and this coroutine, so it lives as long as any of them may
    // still need it.
    auto answer = std::make_shared<Answer>();
    QFuture<std::optional<MeasurePhoto>> answered = answer->promise.future();
    answer->promise.start();
    QObject::connect(page, &PhotoAnnotator::finished,
                     [answer](const std::optional<MeasurePhoto>& result) { answer->settle(result); });
    QObject::connect(page, &QObject::destroyed, [answer] { answer->settle(std::nullopt); });
    // Opened only once both connections stand, so that no ending of the page can go unheard and
    // leave the caller waiting.
    page->open();
    const std::optional<MeasurePhoto> result = co_await answered;
    co_return result;
}

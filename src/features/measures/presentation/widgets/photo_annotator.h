#pragma once

#include "features/measures/domain/measure_sheet.h"
#include "state/container.h"
#include "ui/overlay_page.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
namespace ui {
class AppDialog;
class CircularProgress;
class Text;
}  // namespace ui

// The geometry and drawing of the annotator, free of widgets.
namespace annotator {

// The largest box of `aspect` (width / height) that fits `space`, centred in it.
QRectF imageBox(const QRectF& space, double aspect);

// The tap at `position` as fractions of `box` (each clamped to 0..1); none
// for a tap outside the box.
std::optional<QPointF> tapFraction(QPointF position, const QRectF& box);

// A point given as fractions of the box, in the box's coordinates.
QPointF pointIn(const QRectF& box, double fx, double fy);

// The dark plate behind a label of `text` size centred on `centre`: 14
// wider and 8 taller than the text.
QRectF labelPlate(QSizeF text, QPointF centre);

// Paints the lines (3 wide, round ends, a dot of radius 5 at each end) with
// their labels (those not blank, untrimmed, centred on the midpoint on a
// black plate at 72 %, corners 6) and, last, the pending point (a dot of
// radius 6).
void paintLines(QPainter& painter, const QRectF& box, const QList<MeasureLine>& lines,
                std::optional<QPointF> pending, const QColor& lineColor, const QFont& labelFont);

// The label font: the theme's medium label style in the monospaced family.
QFont labelFont();

}  // namespace annotator

namespace photo_annotator_detail {

// The photo fitted into the room it gets, with the lines on it and the badge
// in its top right corner. Until the picture has been decoded it shows a
// spinner and takes no taps.
class AnnotatorCanvas : public QWidget {
    Q_OBJECT
public:
    AnnotatorCanvas(const Attachment& photo, QString badge, QWidget* parent = nullptr);

    void setLines(const QList<MeasureLine>& lines);
    void setPending(std::optional<QPointF> pending);
    void setAcceptsTaps(bool accepts) { acceptsTaps_ = accepts; }

    // The image's width / height once decoded.
    std::optional<double> aspect() const { return aspect_; }
    // Where the picture lies now; empty until it is decoded.
    QRectF imageRect() const;
    QString badge() const { return badge_; }
    // Shows `image` as if it had been loaded (tests).
    void setImage(const QImage& image);

Q_SIGNALS:
    void tapped(QPointF fraction);
    // The picture arrived (or could not be loaded: `loaded` false).
    void settled(bool loaded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load(Attachment photo);

    QString badge_;
    QImage image_;
    std::optional<double> aspect_;
    QList<MeasureLine> lines_;
    std::optional<QPointF> pending_;
    bool acceptsTaps_ = true;
    ui::CircularProgress* spinner_;
};

// A removable chip showing one line's label.
class LineChip : public QWidget {
    Q_OBJECT
public:
    LineChip(const QString& label, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QToolButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QToolButton* remove_;
};

}  // namespace photo_annotator_detail

// The full-window page in which measuring lines are drawn on one photo: two
// taps mark a line's ends, a small dialog asks for the measurement. It works
// on a copy: `finished` hands the changed photo on save, none on cancel or
// close. The page deletes itself after finishing.
class PhotoAnnotator : public ui::OverlayPage {
    Q_OBJECT
public:
    using Canvas = photo_annotator_detail::AnnotatorCanvas;
    using Chip = photo_annotator_detail::LineChip;

    PhotoAnnotator(state::ProviderContainer& container, QWidget* window, MeasurePhoto photo, QString badge);
    ~PhotoAnnotator() override;

    const QList<MeasureLine>& lines() const { return lines_; }
    std::optional<QPointF> pending() const { return pending_; }
    Canvas* canvas() const { return canvas_; }
    QList<Chip*> chips() const { return chips_; }
    QLineEdit* captionField() const { return caption_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QToolButton* closeButton() const { return close_; }
    ui::Text* hintText() const { return hint_; }
    // The measurement dialog while it is open.
    ui::AppDialog* measurementDialog() const;

    // Closes with the changed photo (save) or none.
    void finish(bool save);

Q_SIGNALS:
    void finished(std::optional<MeasurePhoto> result);

protected:
    // Escape cancels.
    void dismiss() override;
    // Tab and Shift+Tab go round the page's own controls: the sheet under
    // the page (and its "Speichern") is out of the keyboard's reach.
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<void> onTap(QPointF point);
    QCoro::Task<std::optional<QString>> askMeasurement();
    void setLines(QList<MeasureLine> lines);
    void rebuildChips();
    void retext();
    // The page and its controls that Tab reaches, in focus order.
    QList<QWidget*> tabStops() const;
    // Brings the focus back when something moved it under the page.
    void keepFocus(QWidget* now);

    state::Watcher watcher_;
    MeasurePhoto photo_;
    QList<MeasureLine> lines_;
    std::optional<QPointF> pending_;
    bool done_ = false;
    ui::Text* title_;
    ui::Text* hint_;
    QToolButton* close_;
    Canvas* canvas_;
    QScrollArea* strip_;
    QWidget* chipRow_;
    QList<Chip*> chips_;
    QLineEdit* caption_;
    QPushButton* cancel_;
    QPushButton* save_;
    QPointer<QDialog> asking_;
};

// Opens the annotator over the window of `context` and completes with the
// changed photo when the user saves, or none when the user cancels or closes
// it (also when the window goes away).
QCoro::Task<std::optional<MeasurePhoto>> showPhotoAnnotator(state::ProviderContainer& container, QWidget* context,
                                                            MeasurePhoto photo, QString badge);

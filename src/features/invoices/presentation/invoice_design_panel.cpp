/*
 * Shows a DocumentDesign as a column of controls and turns each operation of a control into a
 * request for a changed design. Control runs in a circle: a handler builds a copy of design_ with
 * one value changed, change() gives it to the owner's callback, and design_ itself moves only when
 * the owner answers through setDesign. display() then writes that design onto the controls with
 * their signals held back, so the answer does not start another round. Texts take a separate path,
 * through retext(), and the widgets start out empty until it has run.
 */
#include "features/invoices/presentation/invoice_design_panel.h"

#include "core/l10n/providers.h"
#include "ui/controls.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The index links everything about a layout: tiles_[i], the object name, the value put in
// design.layout and the translated names in retext() all use this order.
const QStringList layoutNames{u"classic"_s, u"band"_s, u"minimal"_s};

// An outlined tile with a small drawing of the page: the accent bar (tall
// for the colour band), then four grey lines, and the layout's name below.
class LayoutTile : public QAbstractButton {
public:
    LayoutTile(QString layout, QWidget* parent) : QAbstractButton(parent), layout_(std::move(layout)) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The colours are looked up while painting, so a theme change needs no more than a
        // repaint.
        ui::onThemeChanged(this, [this] { update(); });
    }

    void setAccent(QColor accent) {
        accent_ = accent;
        update();
    }

    // Has to agree with paintEvent: 14 above the page, the page's 92, a gap of 8, one text line
    // and 14 below. A name narrower than the 70 wide page does not make the tile narrower.
    QSize sizeHint() const override {
        const QFontMetrics fm(nameFont());
        return {std::max(70, fm.horizontalAdvance(text())) + 28, 14 + 92 + 8 + fm.height() + 14};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& c = ui::Theme::of().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that a 1 pixel outline is centred on whole pixels and
        // is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(isChecked() ? c.primary : c.outline, hasFocus() ? 2 : 1));
        p.setBrush(isChecked() ? c.primaryContainer : Qt::transparent);
        p.drawRoundedRect(box, 12, 12);

        const QRectF thumb((width() - 70) / 2.0, 14, 70, 92);
        p.setPen(QPen(QColor(0xFFE0E0E0), 1));
        p.setBrush(Qt::white);
        p.drawRect(thumb);
        const QRectF inner = thumb.adjusted(9, 9, -9, -9);
        // Just "band" gets the tall bar. The grey lines start 12 below the bar, so they move down
        // with it: at y 51 for the band and at 38 for the others.
        const double barHeight = layout_ == u"band"_s ? 16 : 3;
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawRect(QRectF(inner.left(), inner.top(), inner.width(), barHeight));
        double y = inner.top() + barHeight + 12;
        p.setBrush(QColor(0xFFBDBDBD));
        for (double w : {50.0, 50.0, 50.0, 25.0}) {
            p.drawRect(QRectF(inner.left(), y, std::min(w, inner.width()), 2));
            y += 2 + 5;
        }

        p.setFont(nameFont());
        p.setPen(isChecked() ? c.onPrimaryContainer : c.onSurface);
        p.drawText(QRectF(0, thumb.bottom() + 8, width(), height() - thumb.bottom() - 8 - 14),
                   Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    // Shared by sizeHint and paintEvent; measuring with another font than the one drawn would clip
    // the name.
    QFont nameFont() const {
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        return f;
    }

    QString layout_;
    QColor accent_;
};

// A filled circle in its colour with a white check (chosen) or dot.
class ColourButton : public QAbstractButton {
public:
    ColourButton(QColor colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The mask drops the alpha byte and the padding restores leading zeros: 0xFF087F75 becomes
        // "87f75", then "087f75", and is shown as "#087F75".
        const QString hex = u"#"_s + QString::number(colour.rgb() & 0xFFFFFF, 16).rightJustified(6, u'0').toUpper();
        setToolTip(hex);
        setAccessibleName(hex);
    }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A thin ring keeps the dark colours visible on a dark page.
        const ui::ColorScheme& c = ui::Theme::of().colorScheme;
        p.setPen(hasFocus() ? QPen(c.primary, 2) : QPen(c.outlineVariant, 1));
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        ui::paintSymbol(p, QRectF(rect()), isChecked() ? u"check"_s : u"circle"_s, Qt::white, isChecked() ? 20 : 10,
                        ui::IconStyle::filled);
    }

private:
    QColor colour_;
};

ui::Text* heading(QWidget* parent) { return new ui::Text(QString(), ui::TextRole::titleSmall, parent); }

}  // namespace

InvoiceDesignPanel::InvoiceDesignPanel(state::ProviderContainer& container, DocumentDesign design,
                                       OnChanged onChanged, QWidget* parent)
    : QWidget(parent), watcher_(container), design_(std::move(design)), onChanged_(std::move(onChanged)) {
    setObjectName(u"invoiceDesignPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    layoutHeading_ = heading(this);
    column->addWidget(layoutHeading_);
    column->addSpacing(12);
    auto* tiles = new QWidget(this);
    auto* tileFlow = new ui::FlowLayout(tiles, 12, 12);
    tileFlow->setContentsMargins(0, 0, 0, 0);
    // The tiles belong to no button group, so a click flips the clicked tile alone. All three are
    // set right by display() when the owner calls setDesign.
    for (int i = 0; i < 3; ++i) {
        auto* tile = new LayoutTile(layoutNames[i], tiles);
        tile->setObjectName(u"layout-"_s + layoutNames[i]);
        tileFlow->addWidget(tile);
        tiles_[i] = tile;
        connect(tile, &QAbstractButton::clicked, this,
                [this, i] { change(design_.copyWith({.layout = layoutNames[i]})); });
    }
    column->addWidget(tiles);

    column->addSpacing(24);
    accentHeading_ = heading(this);
    column->addWidget(accentHeading_);
    column->addSpacing(12);
    auto* colours = new QWidget(this);
    auto* colourFlow = new ui::FlowLayout(colours, 10, 10);
    colourFlow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        // The accents are stored as 64-bit numbers of the form 0xAARRGGBB; each fits into the 32
        // bits of a QRgb, so the cast loses nothing.
        auto* button = new ColourButton(QColor::fromRgba(static_cast<QRgb>(accents[i])), colours);
        colourFlow->addWidget(button);
        colours_[i] = button;
        connect(button, &QAbstractButton::clicked, this,
                [this, i] { change(design_.copyWith({.accent = accents[i]})); });
    }
    column->addWidget(colours);

    column->addSpacing(20);
    // Takes the members by reference and fills them in, so each must be called before the connect
    // that uses its switch.
    auto switchRow = [this, column](ui::Text*& label, ui::Switch*& toggle) {
        auto* row = new QHBoxLayout();
        label = new ui::Text(QString(), ui::TextRole::bodyLarge, this);
        label->setWordWrap(true);
        toggle = new ui::Switch(this);
        row->addWidget(label, 1);
        row->addWidget(toggle);
        column->addLayout(row);
    };
    switchRow(logoLabel_, logoSwitch_);
    connect(logoSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != design_.showLogo) change(design_.copyWith({.showLogo = on}));
    });

    column->addSpacing(8);
    auto* sizeRow = new QHBoxLayout();
    logoSizeLabel_ = new ui::Text(QString(), ui::TextRole::bodyMedium, this);
    logoSizeLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    logoSizeValue_ = new ui::Text(QString(), ui::TextRole::labelLarge, this);
    logoSizeValue_->setObjectName(u"logoSizeValue"_s);
    sizeRow->addWidget(logoSizeLabel_, 1);
    sizeRow->addWidget(logoSizeValue_);
    column->addLayout(sizeRow);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(u"logoSize"_s);
    slider_->setRange(int(DocumentDesign::minLogoSize), int(DocumentDesign::maxLogoSize));
    // 11 is the distance between neighbouring logoSteps, so a key press from 50 goes straight to
    // 39 or 61. Dragging can still stop in between, which the handler below deals with.
    slider_->setSingleStep(11);
    slider_->setPageStep(11);
    slider_->setTickInterval(11);
    slider_->setTickPosition(QSlider::TicksBelow);
    column->addWidget(slider_);
    // With a size of 50, dragging to 44 snaps to 39 and asks for that size. Dragging to 45 snaps
    // to 50, which is no change, so display() just moves the handle back. It blocks the slider's
    // signals, so this handler is not entered again.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        const double snapped = snapLogoSize(value);
        if (snapped != design_.logoSize) change(design_.copyWith({.logoSize = snapped}));
        else if (value != int(std::lround(snapped))) display(design_);  // back onto the stop
    });

    column->addSpacing(8);
    switchRow(senderLabel_, senderSwitch_);
    connect(senderSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != design_.showSender) change(design_.copyWith({.showSender = on}));
    });
    column->addStretch(1);

    // Comes after all widgets are built, because retext() writes to nearly every one of them
    // without a null check.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    display(design_);
}

// A size outside the stops gets the nearest end, 28 or 72. The strict comparison keeps the earlier
// stop on a tie, so 44.5 gives 39.
double InvoiceDesignPanel::snapLogoSize(double size) {
    double best = logoSteps.front();
    for (double step : logoSteps)
        if (std::abs(step - size) < std::abs(best - size)) best = step;
    return best;
}

QString InvoiceDesignPanel::logoSizeText() const { return logoSizeValue_->sourceText(); }

// Does not call onChanged_, so the owner can call it from within that callback without a loop.
void InvoiceDesignPanel::setDesign(const DocumentDesign& design) {
    design_ = design;
    display(design_);
}

// Leaves design_ and the controls alone; without a callback the request is dropped.
void InvoiceDesignPanel::change(const DocumentDesign& design) {
    if (onChanged_) onChanged_(design);
}

void InvoiceDesignPanel::display(const DocumentDesign& design) {
    const QColor accent = design.accentColor();
    for (int i = 0; i < 3; ++i) {
        auto* tile = static_cast<LayoutTile*>(tiles_[i]);
        // A layout name outside layoutNames checks no tile, just as an accent outside the six
        // checks no colour.
        tile->setChecked(design.layout == layoutNames[i]);
        tile->setAccent(accent);
    }
    for (int i = 0; i < 6; ++i) colours_[i]->setChecked(design.accent == accents[i]);
    // Switches and slider report value changes made by code as well, hence the blockers. The tiles
    // and colours are connected to clicked, which setChecked does not emit.
    const QSignalBlocker blockLogo(logoSwitch_), blockSender(senderSwitch_), blockSlider(slider_);
    logoSwitch_->setChecked(design.showLogo);
    senderSwitch_->setChecked(design.showSender);
    slider_->setValue(int(std::lround(design.logoSize)));
    // Hiding the logo disables the slider but keeps its value, so the size is still there when the
    // logo is shown again.
    slider_->setEnabled(design.showLogo);
    logoSizeValue_->setText(QString::number(std::lround(design.logoSize)));
}

void InvoiceDesignPanel::retext(const AppL10n& l) {
    layoutHeading_->setText(l.pick(u"Layout"_s, u"Layout"_s, u"Paraqitja"_s));
    const QString names[] = {l.pick(u"Klassisch"_s, u"Classic"_s, u"Klasike"_s),
                             l.pick(u"Farbband"_s, u"Color band"_s, u"Shirit ngjyrash"_s),
                             l.pick(u"Puristisch"_s, u"Minimal"_s, u"Minimale"_s)};
    for (int i = 0; i < 3; ++i) {
        tiles_[i]->setText(names[i]);
        tiles_[i]->setAccessibleName(names[i]);
        // The tile's width follows its name, so the flow layout has to measure it again after a
        // change of language.
        tiles_[i]->updateGeometry();
    }
    accentHeading_->setText(l.pick(u"Akzentfarbe"_s, u"Accent color"_s, u"Ngjyra"_s));
    logoLabel_->setText(l.pick(u"Firmenlogo anzeigen"_s, u"Show company logo"_s, u"Shfaq logon e firmës"_s));
    logoSwitch_->setAccessibleName(logoLabel_->sourceText());
    logoSizeLabel_->setText(l.pick(u"Logogröße"_s, u"Logo size"_s, u"Madhësia e logos"_s));
    slider_->setAccessibleName(logoSizeLabel_->sourceText());
    senderLabel_->setText(l.pick(u"Absenderzeile anzeigen"_s, u"Show sender line"_s, u"Shfaq dërguesin"_s));
    senderSwitch_->setAccessibleName(senderLabel_->sourceText());
}

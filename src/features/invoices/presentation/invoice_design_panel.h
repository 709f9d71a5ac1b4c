#pragma once

#include "core/l10n/app_l10n.h"
#include "features/print/domain/document_design.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>

class QSlider;

namespace ui {
class Switch;
class Text;
}  // namespace ui

// The controls of an invoice's look: layout tiles, six accent colours, the
// logo switch and size, the sender-line switch. It keeps no design of its
// own: every control hands a changed copy to `onChanged`, and the owner
// pushes the design back with setDesign.
class InvoiceDesignPanel : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const DocumentDesign&)>;

    // The six accent colours offered, in their order.
    static constexpr std::array<qint64, 6> accents{0xFF2454DA, 0xFF17212E, 0xFF6B7280,
                                                   0xFF087F75, 0xFFB91C1C, 0xFF7C3AED};
    // The logo sizes the slider stops at.
    static constexpr std::array<double, 5> logoSteps{28, 39, 50, 61, 72};

    InvoiceDesignPanel(state::ProviderContainer& container, DocumentDesign design, OnChanged onChanged,
                       QWidget* parent = nullptr);

    void setDesign(const DocumentDesign& design);
    const DocumentDesign& design() const { return design_; }

    // For tests and assistive technology.
    QAbstractButton* layoutTile(int index) const { return tiles_[index]; }
    QAbstractButton* accentButton(int index) const { return colours_[index]; }
    ui::Switch* logoSwitch() const { return logoSwitch_; }
    ui::Switch* senderSwitch() const { return senderSwitch_; }
    QSlider* logoSlider() const { return slider_; }
    QString logoSizeText() const;

    // The nearest stop of the slider.
    static double snapLogoSize(double size);

private:
    void retext(const AppL10n& l10n);
    void display(const DocumentDesign& design);
    void change(const DocumentDesign& design);

    state::Watcher watcher_;
    DocumentDesign design_;
    OnChanged onChanged_;
    ui::Text* layoutHeading_;
    ui::Text* accentHeading_;
    ui::Text* logoLabel_;
    ui::Text* logoSizeLabel_;
    ui::Text* logoSizeValue_;
    ui::Text* senderLabel_;
    std::array<QAbstractButton*, 3> tiles_{};
    std::array<QAbstractButton*, 6> colours_{};
    ui::Switch* logoSwitch_;
    ui::Switch* senderSwitch_;
    QSlider* slider_;
};

#pragma once

#include "core/widgets/period.h"
#include "state/container.h"

#include <QScrollArea>

#include <functional>

namespace ui {
class Chip;
}

// A horizontally scrolling row of five chips, one per period; the chip of
// `value` is highlighted. Tapping any chip (also the selected one) calls
// onChanged with its period.
class PeriodPicker : public QScrollArea {
    Q_OBJECT
public:
    PeriodPicker(state::ProviderContainer& container, Period value, std::function<void(Period)> onChanged,
                 QWidget* parent = nullptr);

    void setValue(Period value);
    Period value() const { return value_; }
    ui::Chip* chip(Period period) const;

private:
    state::Watcher watcher_;
    Period value_;
    std::function<void(Period)> onChanged_;
    QList<ui::Chip*> chips_;
};

#pragma once

#include "state/container.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QToolButton;
namespace ui {
class Chip;
class IconView;
class Text;
}  // namespace ui

// Steps through months: previous / next arrows around the month's name and a
// chip that switches to all months and back. The screen keeps the month and
// the flag and calls setMonth / setAllMonths.
class MonthStepper : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QDate month;  // any day of the month shown
        bool allMonths = false;
        std::function<void(QDate)> onChanged;  // the first day of the chosen month
        std::function<void()> onTapLabel;
        std::function<void(bool)> onAllToggled;
    };
    MonthStepper(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    void setMonth(QDate month);
    void setAllMonths(bool allMonths);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QAbstractButton* labelButton() const { return labelButton_; }
    ui::Chip* allChip() const { return all_; }
    QString labelText() const;
    bool showsCalendarIcon() const;

private:
    void step(int delta);
    void refresh();

    state::Watcher watcher_;
    Options options_;
    QToolButton* previous_;
    QToolButton* next_;
    QAbstractButton* labelButton_;
    ui::IconView* calendar_;
    ui::Text* label_;
    ui::Chip* all_;
};

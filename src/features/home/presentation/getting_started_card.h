#pragma once

#include "state/container.h"

#include <QList>
#include <QWidget>

class AppCard;
class AppPill;
class QPushButton;
namespace ui {
class Text;
}  // namespace ui
namespace getting_started_detail {
class ProgressBar;
class StepRow;
}  // namespace getting_started_detail

// The checklist of a new firm's first six steps (profile and logo,
// employees, a site, hours, a customer, an invoice), each ticked from the
// firm's live data; the first open step is highlighted with a start button.
// It takes no room while the guide is dismissed (then it reads nothing else)
// or once every step is done. "Ausblenden" dismisses it for good.
class GettingStartedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepCount = 6;

    explicit GettingStartedCard(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~GettingStartedCard() override;

    // Whether the card has something to show (not dismissed, not all done).
    bool shows() const { return shows_; }
    // What it shows (for tests).
    QString progressText() const;
    double progress() const;
    bool stepDone(int index) const;
    // The highlighted step; -1 when none.
    int highlightedStep() const;
    QWidget* stepRow(int index) const;
    QPushButton* startButton() const { return start_; }
    QPushButton* hideButton() const { return hide_; }

    Q_SIGNAL void showsChanged(bool shows);

private:
    void watchData();
    void render();
    void runStep(int index);

    state::Watcher watcher_;
    state::Watcher data_;
    bool dismissed_ = false;
    bool shows_ = false;
    AppCard* card_;
    ui::Text* title_;
    ui::Text* subtitle_;
    AppPill* pill_;
    getting_started_detail::ProgressBar* bar_;
    QList<getting_started_detail::StepRow*> rows_;
    QPushButton* start_;
    QPushButton* hide_;
};

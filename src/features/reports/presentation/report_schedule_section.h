#pragma once

#include "features/reports/domain/report_schedule.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppL10n;
class AppCard;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class LinearProgress;
class Switch;
class Text;
}  // namespace ui

// The card in which a firm's administrator or owner edits the e-mailed
// employee reports. It loads the stored schedule when it is made and writes
// it only when Save is pressed; unsaved changes go with the card. When the
// firm in view changes (its profile starts again) the schedule is loaded again.
class ReportScheduleSection : public QWidget {
    Q_OBJECT
public:
    explicit ReportScheduleSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    // For tests and the screen: the state of the card.
    bool isLoading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }
    bool isSaving() const { return saving_; }
    bool weeklySupported() const { return weeklySupported_; }
    // The values as edited (the recipient as typed).
    ReportSchedule edited() const;

    ui::Switch* enabledSwitch() const { return enabled_; }
    QLineEdit* recipientField() const { return recipient_; }
    ui::Text* recipientError() const { return recipientError_; }
    QComboBox* dayField() const { return day_; }
    QComboBox* hourField() const { return hour_; }
    ui::Text* hint() const { return hint_; }
    QWidget* weeklyPart() const { return weeklyPart_; }
    ui::Switch* weeklySwitch() const { return weekly_; }
    QComboBox* weekdayField() const { return weekday_; }
    ui::Switch* foremenSwitch() const { return foremen_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* retryButton() const { return retry_; }
    QWidget* form() const { return form_; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    bool validate();
    void showSchedule(const ReportSchedule& schedule);
    void retext(const AppL10n& l10n);
    void refreshHint();
    void refreshState();

    state::Watcher watcher_;
    ui::Text* title_;
    ui::Text* description_;
    ui::LinearProgress* progress_;
    QPushButton* retry_;
    QWidget* form_;
    ui::Switch* enabled_;
    ui::Text* enabledLabel_;
    ui::Text* recipientLabel_;
    QLineEdit* recipient_;
    ui::Text* recipientError_;
    ui::Text* dayLabel_;
    QComboBox* day_;
    ui::Text* hourLabel_;
    QComboBox* hour_;
    ui::Text* hint_;
    QWidget* weeklyPart_;
    ui::Switch* weekly_;
    ui::Text* weeklyLabel_;
    ui::Text* weeklySubtitle_;
    QWidget* weekdayBox_;
    ui::Text* weekdayLabel_;
    QComboBox* weekday_;
    ui::Switch* foremen_;
    ui::Text* foremenLabel_;
    ui::Text* foremenSubtitle_;
    QPushButton* save_;

    bool loading_ = true;
    bool saving_ = false;
    bool loadFailed_ = false;
    bool weeklySupported_ = false;
    bool showError_ = false;
    bool profileSettled_ = false;  // the firm's profile has had a value since it last started
    int loads_ = 0;                // loads started, so an overtaken one changes nothing
    QString companyId_;
};

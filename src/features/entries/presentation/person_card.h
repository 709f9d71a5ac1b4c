#pragma once

#include "core/widgets/app_card.h"
#include "features/entries/domain/work_entry.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <functional>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class WorkerNameField;
namespace ui {
class Text;
}
class GrowingTextEdit;
namespace entry_form {
class TapField;
}  // namespace entry_form

// The card of one person of a site-log row: number and name, start and end
// time, break, what the person did, and the person's worked time. Its break
// and note fields take their text from the shift once and then keep it; a
// change of any field reports the whole changed shift.
class PersonCard : public AppCard {
    Q_OBJECT
public:
    struct Options {
        WorkerShift shift;
        int position = 0;  // from 0
        std::function<void(const WorkerShift&)> onChanged;
        std::function<void()> onRemove;
        bool removable = false;
        bool nameReadOnly = false;
    };
    PersonCard(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    // New values from the draft; typed texts stay as they are.
    void setOptions(Options options);
    const WorkerShift& shift() const { return options_.shift; }

    // Opens the 24-hour time picker for the start or the end.
    QCoro::Task<void> pickTime(bool start);

    // What the card shows (for tests).
    QString numberText() const;
    WorkerNameField* nameField() const { return nameField_; }  // none while the name is read-only
    QLineEdit* readOnlyName() const { return readOnlyName_; }
    QToolButton* removeButton() const { return remove_; }
    entry_form::TapField* startField() const { return start_; }
    entry_form::TapField* endField() const { return end_; }
    QLineEdit* breakField() const { return break_; }
    QPlainTextEdit* noteField() const;
    QString workedText() const;
    // Whether the break lies beside the times (wide windows) or below them.
    bool breakBesideTimes() const { return breakBeside_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retext();
    void refresh();
    void arrange();
    void change(const WorkerShift& shift);

    state::Watcher watcher_;
    Options options_;
    QWidget* badge_;
    QWidget* nameBox_;
    WorkerNameField* nameField_ = nullptr;
    QLineEdit* readOnlyName_ = nullptr;
    QToolButton* remove_;
    QGridLayout* times_;
    QWidget* startCell_;
    QWidget* endCell_;
    QWidget* breakCell_;
    ui::Text* startLabel_;
    ui::Text* endLabel_;
    ui::Text* breakLabel_;
    entry_form::TapField* start_;
    entry_form::TapField* end_;
    QLineEdit* break_;
    ui::Text* noteLabel_;
    GrowingTextEdit* note_;
    ui::Text* worked_;
    bool breakBeside_ = false;
    bool arranged_ = false;
};

#pragma once

#include "state/container.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ui {
class SuggestionField;
}

// The worker-name field of a site-log row: a name field that suggests the
// active employees' names. Every edit, and every name taken from the list,
// is passed to onChanged as the whole text.
class WorkerNameField : public QWidget {
    Q_OBJECT
public:
    WorkerNameField(state::ProviderContainer& container, const QString& initialText,
                    std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    ui::SuggestionField* field() const { return field_; }
    QString text() const;

private:
    state::Watcher watcher_;
    ui::SuggestionField* field_;
    std::function<void(const QString&)> onChanged_;
};

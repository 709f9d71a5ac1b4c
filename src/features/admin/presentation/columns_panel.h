#pragma once

#include "features/columns/domain/custom_column.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class AppL10n;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SettingsSection;
namespace ui {
class IconView;
class Text;
}  // namespace ui

namespace columns_panel_detail {

// One custom column: its type's icon, its label, and the buttons to move it
// up or down, edit it and delete it.
class ColumnRow : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const CustomColumn&, int step)> onMove;
        std::function<void(const CustomColumn&)> onEdit;
        std::function<void(const CustomColumn&)> onDelete;
    };
    explicit ColumnRow(Handlers handlers, QWidget* parent = nullptr);

    void setColumn(const CustomColumn& column, bool first, bool last, const AppL10n& l10n);
    const CustomColumn& column() const { return column_; }

    ui::IconView* typeIcon() const { return icon_; }
    ui::Text* labelText() const { return label_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    Handlers handlers_;
    CustomColumn column_;
    ui::IconView* icon_;
    ui::Text* label_;
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* edit_;
    QToolButton* delete_;
};

}  // namespace columns_panel_detail

// The firm's custom columns of the site log on the administration page, in
// the order of the columns stream, with adding, editing, moving and
// deleting through the column dialogs and the columns controller.
class ColumnsPanel : public QWidget {
    Q_OBJECT
public:
    using Row = columns_panel_detail::ColumnRow;

    explicit ColumnsPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    SettingsSection* section() const { return section_; }
    QPushButton* addButton() const { return add_; }
    ui::Text* emptyText() const { return empty_; }
    QList<Row*> rows() const { return shown_; }

private:
    void render();
    void retext(const AppL10n& l10n);
    QCoro::Task<void> move(CustomColumn column, int step);

    state::Watcher watcher_;
    SettingsSection* section_;
    QPushButton* add_;
    QWidget* body_;
    QVBoxLayout* rowsLayout_;
    ui::Text* empty_;
    ui::Text* stale_;
    bool failed_ = false;
    QHash<QString, Row*> rowsById_;
    QList<Row*> shown_;
    QList<CustomColumn> columns_;
};

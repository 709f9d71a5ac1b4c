#pragma once

#include "core/widgets/editor_page.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/numbered_card.h"
#include "features/measures/domain/measure_sheet.h"
#include "features/measures/presentation/measures_controller.h"
#include "state/container.h"
#include "ui/theme_data.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class AppL10n;
class NumberInput;
class PageHeader;
class PhotoGrid;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class EmptyState;
class MonoFigure;
namespace ui {
class Text;
}

// The label of a measured side in the language shown: "Länge (m)" and so on.
QString dimensionLabel(const AppL10n& l10n, MeasureDimension dimension);

namespace measure_editor_detail {

// A side as typed, read as every typed number is (readTypedNumber); 0 for
// the empty text and for what is no usable number.
double parseSide(const QString& text);

// One side's input: the field with its dimension as label and a menu at its
// end to choose the dimension.
class SideField : public QWidget {
    Q_OBJECT
public:
    SideField(const QString& text, MeasureDimension dimension, std::function<void(MeasureDimension)> onDimension,
              std::function<void(double)> onValue, QWidget* parent = nullptr);

    void setDimension(MeasureDimension dimension, const AppL10n& l10n);
    MeasureDimension dimension() const { return dimension_; }
    QLineEdit* edit() const { return edit_; }
    NumberInput* input() const { return input_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    QString labelText() const;

private:
    MeasureDimension dimension_;
    std::function<void(MeasureDimension)> onDimension_;
    ui::Text* label_;
    NumberInput* input_;
    QLineEdit* edit_;
    QToolButton* menuButton_;
    QMenu* menu_;
};

// One surface as an editable card: its number, label, two sides and area.
// The texts are taken from the surface once, when the card is made; later
// surfaces only update the number, the dimensions, the area and whether it
// can be removed.
class ItemCard : public NumberedCard {
    Q_OBJECT
public:
    ItemCard(const MeasureItem& item, std::function<void(const MeasureItem&)> onChange,
             std::function<void()> onRemove, QWidget* parent = nullptr);

    void setItem(const MeasureItem& item, int index, bool removable, const AppL10n& l10n);
    const MeasureItem& item() const { return item_; }
    QLineEdit* labelField() const { return titleField(); }
    SideField* firstSide() const { return first_; }
    SideField* secondSide() const { return second_; }
    QString areaText() const;

private:
    MeasureItem item_;
    std::function<void(const MeasureItem&)> onChange_;
    SideField* first_;
    SideField* second_;
    MonoFigure* area_;
};

// The surfaces as a read-only table: surface, the two sides, the area.
class ItemsTable : public QWidget {
    Q_OBJECT
public:
    explicit ItemsTable(QWidget* parent = nullptr);
    void setItems(const QList<MeasureItem>& items, const AppL10n& l10n);
    // The cell texts of each row (label, first side, second side, area).
    QList<QStringList> rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    QList<QStringList> rows_;
};

}  // namespace measure_editor_detail

// Creates and edits one measurement sheet ("/measure/new", "/measure/:sheetId").
// With a sheet id it waits for the sheet list (read completely, not being
// read again) and fixes, once, which working copy it edits: a sheet that is
// not there shows "not found", never a blank new sheet. Later changes of the
// list (the sheet renamed or deleted elsewhere) leave the working copy
// alone; but when the stored sheet changed since it was loaded, Save first
// asks whether to overwrite it or to load it again. While a save runs the
// page takes no input.
class MeasureEditorScreen : public QWidget {
    Q_OBJECT
public:
    using ItemCard = measure_editor_detail::ItemCard;
    using ItemsTable = measure_editor_detail::ItemsTable;

    MeasureEditorScreen(state::ProviderContainer& container, std::optional<QString> sheetId,
                        QWidget* parent = nullptr);

    enum class Mode { loading, notFound, editing };
    Mode mode() const;
    std::optional<MeasureEditorKey> key() const { return key_; }
    // The working copy shown.
    const MeasureSheet& sheet() const { return sheet_; }

    PageHeader* header() const;
    ui::Text* titleText() const;
    QPushButton* saveButton() const;
    QPushButton* viewToggle() const { return toggle_; }
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QList<ItemCard*> cards() const { return cards_.rows(); }
    ItemsTable* table() const { return table_; }
    bool tableMode() const { return tableMode_; }
    QPushButton* addItemButton() const { return addItem_; }
    QString totalText() const;
    PhotoGrid* photoGrid() const { return photos_; }
    QAbstractButton* addPhotoButton() const { return addPhoto_; }
    bool isBusy() const;
    QWidget* body() const { return body_; }

    // Opens the annotator for the photo at `index`.
    void annotate(int index);

private:
    void fixKey(MeasureEditorKey key);
    void render(const MeasureSheet& sheet);
    void syncCards();
    void setTableMode(bool table);
    void retext(const AppL10n& l10n);
    MeasureEditor& editor();
    QString totalLabel(const AppL10n& l10n) const;
    void showError();
    QCoro::Task<void> save();
    // Writes the working copy; whether it was stored (a failure is logged).
    QCoro::Task<bool> store();
    // Drops the edits and the form's texts and shows `stored`.
    void reloadFrom(const MeasureSheet& stored);
    QCoro::Task<void> addPhotos();
    QCoro::Task<void> annotatePhoto(MeasurePhoto photo);

    state::Watcher watcher_;
    std::optional<QString> sheetId_;
    std::optional<MeasureEditorKey> key_;
    MeasureSheet sheet_;
    bool filled_ = false;
    using Frame = EditorFrame<MeasureSheet>;
    Frame frame_;
    bool tableMode_ = false;

    EditorPage* page_ = nullptr;
    QPushButton* toggle_ = nullptr;
    EmptyState* notFound_ = nullptr;
    QWidget* body_ = nullptr;
    QLineEdit* name_ = nullptr;
    ui::Text* surfacesTitle_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    KeyedRows<ItemCard> cards_;
    ItemsTable* table_ = nullptr;
    QPushButton* addItem_ = nullptr;
    ui::Text* totalCaption_ = nullptr;
    MonoFigure* totalFigure_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    ui::Text* linesTitle_ = nullptr;
    ui::Text* linesHint_ = nullptr;
    PhotoGrid* photos_ = nullptr;
    QAbstractButton* addPhoto_ = nullptr;
    QList<QPair<QString, qsizetype>> shownPhotos_;
};

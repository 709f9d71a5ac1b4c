#pragma once

#include "core/l10n/app_l10n.h"
#include "features/invoices/domain/invoice.h"
#include "state/container.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class NumberInput;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {
class SuggestionField;
class Text;
}  // namespace ui

// The lines of an invoice: one card per position, keyed by its id, so a row
// keeps its typed texts, cursor and focus while other rows come and go. It
// holds no invoice: every edit hands the whole new list to `onChanged`, and
// the owner pushes the list back with setPositions. The description field
// suggests remembered materials; picking one fills description, unit and
// (when it has one) the unit price.
class PositionEditor : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<InvoicePosition>&)>;

    class Row;

    PositionEditor(state::ProviderContainer& container, QList<InvoicePosition> positions, OnChanged onChanged,
                   bool isSmallBusiness, QWidget* parent = nullptr);
    ~PositionEditor() override;

    void setPositions(QList<InvoicePosition> positions, bool isSmallBusiness);
    const QList<InvoicePosition>& positions() const { return positions_; }

    QList<Row*> rows() const;
    QPushButton* addButton() const { return add_; }

    // "240" for a whole number, else the shortest decimals with a point ("18.5").
    static QString numberText(double value);
    // The materials offered for a description: those whose name contains the
    // trimmed text (any case) without being equal to it, in list order; none
    // for an empty text.
    static QList<MaterialItem> materialOptions(const QList<MaterialItem>& materials, const QString& text);
    // The VAT rates offered, in their order.
    static constexpr double vatRates[] = {20, 13, 10, 0};

private:
    friend class Row;
    void change(int index, const InvoicePosition& position);
    void remove(const QString& id);
    void addPosition();
    void retext();

    state::Watcher watcher_;
    QList<InvoicePosition> positions_;
    OnChanged onChanged_;
    bool isSmallBusiness_;
    AppL10n l10n_;
    QList<MaterialItem> materials_;
    QHash<QString, Row*> rowsById_;
    QList<Row*> order_;
    ui::Text* title_;
    ui::Text* hint_;
    QVBoxLayout* rowsLayout_;
    QPushButton* add_;
};

// One position's card: number, description with suggestions and remove
// button; quantity, unit, unit price, discount and VAT in a grid of 2, 3 or
// all columns by width; the amount before discount (struck through) and the
// line amount.
class PositionEditor::Row : public QWidget {
    Q_OBJECT
public:
    Row(PositionEditor* editor, const InvoicePosition& position);

    // The position from outside: number, removability, VAT choice and amounts
    // follow; typed texts stay as they are.
    void setPosition(const InvoicePosition& position, int index, bool removable, bool isSmallBusiness);
    void setMaterials();
    void retext(const AppL10n& l10n);

    const InvoicePosition& position() const { return position_; }
    ui::SuggestionField* description() const { return description_; }
    QLineEdit* quantity() const;
    QLineEdit* unit() const { return unit_; }
    QLineEdit* unitPrice() const;
    QLineEdit* discount() const;
    NumberInput* quantityInput() const { return quantity_; }
    NumberInput* unitPriceInput() const { return price_; }
    NumberInput* discountInput() const { return discount_; }
    QComboBox* vat() const { return vat_; }
    QToolButton* removeButton() const { return remove_; }
    QString grossText() const;  // empty without a discount
    QString amountText() const;
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void edited(const InvoicePosition::Patch& patch);
    void take(const QString& name);
    void layoutFields();
    void showAmounts();

    PositionEditor* editor_;
    InvoicePosition position_;
    int index_ = 0;
    bool smallBusiness_ = false;
    int columns_ = 0;
    ui::Text* number_;
    ui::SuggestionField* description_;
    QToolButton* remove_;
    NumberInput* quantity_;
    QLineEdit* unit_;
    NumberInput* price_;
    NumberInput* discount_;
    QComboBox* vat_;
    QList<QWidget*> fieldBoxes_;
    QList<ui::Text*> fieldLabels_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    ui::Text* gross_;
    ui::Text* amount_;
};

/*
 * Shows an invoice's positions as a column of cards and turns typing, choosing, adding and
 * removing into new lists for the owner. An input's signal goes to Row::edited, which patches the
 * row's own copy and refreshes its amounts, and from there through PositionEditor::change to the
 * callback. Adding and removing only propose a list: cards appear or vanish once the owner answers
 * with setPositions. That call also renews each row's index, on which change relies. Language and
 * remembered materials arrive through the watcher and are passed on to the rows.
 */
#include "features/invoices/presentation/position_editor.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/money_format.h"
#include "core/utils/new_id.h"
#include "core/widgets/number_input.h"
#include "features/invoices/data/providers.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int fieldSpacing = 10;

// Reads the text theme at the moment of the call, so a font made here does not follow a later
// theme; Row builds its fonts again when the theme changes.
QFont monoFont(double size, int weight) {
    return MonoTextStyle::mono(ui::Theme::of().textTheme).withSize(size).withWeight(weight).font();
}

}  // namespace

// ------------------------------------------------------------------ editor

PositionEditor::PositionEditor(state::ProviderContainer& container, QList<InvoicePosition> positions,
                               OnChanged onChanged, bool isSmallBusiness, QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      onChanged_(std::move(onChanged)),
      isSmallBusiness_(isSmallBusiness),
      l10n_(container.read(appL10nProvider)) {
    setObjectName(u"positionEditor"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    title_ = new ui::Text(QString(), ui::TextRole::titleMedium, this);
    hint_ = new ui::Text(QString(), ui::TextRole::bodySmall, this);
    hint_->setColorRole(ui::ColorRole::onSurfaceVariant);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(title_);
    header->addWidget(hint_, 1);
    column->addLayout(header);

    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);

    add_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"add"_s, 18, this);
    add_->setObjectName(u"addPosition"_s);
    connect(add_, &QPushButton::clicked, this, [this] { addPosition(); });
    column->addWidget(add_, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Rows are built before the watches are set up, so the callbacks find a filled order_. Their
    // first texts come from l10n_, already read in the initializer list.
    setPositions(std::move(positions), isSmallBusiness);
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
    });
    watcher_.watch(materialsProvider, [this](const state::AsyncValue<QList<MaterialItem>>& v) {
        materials_ = v.valueOrNull().value_or(QList<MaterialItem>{});
        for (Row* row : order_) row->setMaterials();
    });
}

PositionEditor::~PositionEditor() = default;

QList<PositionEditor::Row*> PositionEditor::rows() const { return order_; }

// Matches the new list with the existing rows by id. With rows A, B, C and the list C, A, D, rows
// C and A are reused, D is built, B is deleted, and the indexes become 0, 1 and 2. The owner may
// call this from inside the callback.
void PositionEditor::setPositions(QList<InvoicePosition> positions, bool isSmallBusiness) {
    positions_ = std::move(positions);
    isSmallBusiness_ = isSmallBusiness;
    QHash<QString, Row*> kept;
    QList<Row*> order;
    // A single remaining position has no remove button, so the user cannot empty the list; an
    // empty list from the owner simply gives no rows.
    const bool removable = positions_.size() > 1;
    for (int i = 0; i < positions_.size(); ++i) {
        const InvoicePosition& p = positions_[i];
        // take also removes the entry, so after the loop rowsById_ holds just the rows that no
        // position claimed.
        Row* row = kept.contains(p.id) ? nullptr : rowsById_.take(p.id);
        if (!row) {
            row = new Row(this, p);
            row->retext(l10n_);
        }
        kept.insert(p.id, row);
        row->setPosition(p, i, removable, isSmallBusiness_);
        order.append(row);
    }
    // Rows whose position left the list go with it.
    for (Row* gone : std::as_const(rowsById_)) gone->deleteLater();
    // The leftover rows still exist here, as deleteLater waits for the event loop: a click on the
    // remove button may still be running in one of them, and the loop below takes them out of the
    // layout.
    rowsById_ = kept;
    // A plain edit keeps the order, and the layout is then left alone. Otherwise all rows are
    // taken out first, because addWidget appends at the end.
    if (order != order_) {
        for (Row* row : order_) rowsLayout_->removeWidget(row);
        for (Row* row : order) {
            rowsLayout_->addWidget(row);
            row->show();
        }
        order_ = order;
    }
}

// Stores the edit at once, so a second edit made before the owner answers builds on the first. An
// index outside the list is ignored.
void PositionEditor::change(int index, const InvoicePosition& position) {
    if (index < 0 || index >= positions_.size()) return;
    QList<InvoicePosition> next = positions_;
    next[index] = position;
    positions_ = next;
    // The callback gets the local list and not positions_, which a call to setPositions from
    // inside it would overwrite while the argument is still in use.
    if (onChanged_) onChanged_(next);
}

// Unlike change, leaves positions_ and the rows as they are, so the card stays until the owner
// sends the shorter list back.
void PositionEditor::remove(const QString& id) {
    QList<InvoicePosition> next = positions_;
    next.removeIf([&](const InvoicePosition& p) { return p.id == id; });
    if (onChanged_) onChanged_(next);
}

// Unit and VAT rate carry on from the last line: after one in "m²" at 10 %, the new line starts
// with "m²" and 10, in an empty list with "Stk" and 20. The row itself is built by the next
// setPositions.
void PositionEditor::addPosition() {
    const InvoicePosition* last = positions_.isEmpty() ? nullptr : &positions_.last();
    QList<InvoicePosition> next = positions_;
    next.append(InvoicePosition{.id = newId(),
                                .description = QString(),
                                .quantity = 1,
                                .unit = last ? last->unit : u"Stk"_s,
                                .unitPrice = 0,
                                .vatRate = last ? last->vatRate : 20.0,
                                .discountPercent = 0});
    if (onChanged_) onChanged_(next);
}

// Needs l10n_ to hold the new language already, since the rows format their amounts with the
// editor's copy and not with the argument they get.
void PositionEditor::retext() {
    title_->setText(l10n_.pick(u"Positionen"_s, u"Positions"_s, u"Pozicionet"_s));
    hint_->setText(l10n_.pick(u"Neue Begriffe werden automatisch gemerkt."_s,
                              u"New words are remembered automatically."_s, u"Fjalët e reja mbahen mend vetë."_s));
    add_->setText(l10n_.pick(u"Position hinzufügen"_s, u"Add position"_s, u"Shto pozicion"_s));
    add_->setAccessibleName(add_->text());
    for (Row* row : order_) row->retext(l10n_);
}

QString PositionEditor::numberText(double value) {
    // The bound keeps the cast within qint64 and among the whole numbers a double holds exactly.
    // Going through an integer also turns -0.0 into "0". NaN and infinity fail the test and become
    // "nan" and "inf" below.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QList<MaterialItem> PositionEditor::materialOptions(const QList<MaterialItem>& materials, const QString& text) {
    const QString wanted = text.trimmed().toLower();
    QList<MaterialItem> out;
    if (wanted.isEmpty()) return out;
    for (const MaterialItem& m : materials) {
        const QString name = m.name.toLower();
        if (name.contains(wanted) && name != wanted) out.append(m);
    }
    return out;
}

// ------------------------------------------------------------------ row

PositionEditor::Row::Row(PositionEditor* editor, const InvoicePosition& position)
    : QWidget(editor), editor_(editor), position_(position) {
    // The inputs get their starting texts before any signal is connected, so filling them is not
    // reported as an edit. Index, column count and VAT choice follow from setPosition, which the
    // editor calls right after construction.
    setObjectName(u"positionRow"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto* first = new QHBoxLayout();
    first->setSpacing(10);
    number_ = new ui::Text(QString(), ui::TextRole::bodyMedium, this);
    number_->setFont(monoFont(14, 700));
    number_->setMinimumWidth(22);
    description_ = new ui::SuggestionField(this);
    description_->setText(position.description);
    remove_ = ui::makeIconButton(u"close"_s, QString(), this);
    remove_->setIcon(ui::symbolIcon(u"close"_s, ui::ColorRole::error));
    first->addWidget(number_);
    first->addWidget(description_, 1);
    first->addWidget(remove_);
    column->addLayout(first);

    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(fieldSpacing);
    gridLayout_->setVerticalSpacing(fieldSpacing);
    // Puts an input into a box under its label. The order of the calls below matters: retext pairs
    // labels and inputs by index, and VAT has to come last because setPosition and layoutFields
    // take the last box for the VAT field.
    auto field = [this](QWidget* input) {
        auto* box = new QWidget(grid_);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(4);
        auto* label = new ui::Text(QString(), ui::TextRole::labelMedium, box);
        label->setColorRole(ui::ColorRole::onSurfaceVariant);
        input->setParent(box);
        boxLayout->addWidget(label);
        boxLayout->addWidget(input);
        boxLayout->addStretch(1);
        fieldBoxes_.append(box);
        fieldLabels_.append(label);
    };
    quantity_ = new NumberInput(nullptr, std::nullopt);
    quantity_->setText(numberText(position.quantity));
    unit_ = new QLineEdit();
    unit_->setText(position.unit);
    price_ = new NumberInput();
    price_->setText(numberText(position.unitPrice));
    discount_ = new NumberInput();
    discount_->setText(position.discountPercent == 0 ? QString() : numberText(position.discountPercent));
    vat_ = new QComboBox();
    for (double rate : vatRates) vat_->addItem(u"%1 %"_s.arg(numberText(rate)), rate);
    for (QWidget* input : {static_cast<QWidget*>(quantity_), static_cast<QWidget*>(unit_),
                           static_cast<QWidget*>(price_), static_cast<QWidget*>(discount_),
                           static_cast<QWidget*>(vat_)})
        field(input);
    column->addWidget(grid_);

    auto* third = new QHBoxLayout();
    third->setSpacing(10);
    third->addStretch(1);
    gross_ = new ui::Text(QString(), ui::TextRole::bodySmall, this);
    gross_->setColorRole(ui::ColorRole::onSurfaceVariant);
    QFont struck = gross_->font();
    struck.setStrikeOut(true);
    gross_->setFont(struck);
    amount_ = new ui::Text(QString(), ui::TextRole::bodyMedium, this);
    amount_->setObjectName(u"lineAmount"_s);
    amount_->setFont(monoFont(13, 700));
    third->addWidget(gross_);
    third->addWidget(amount_);
    column->addLayout(third);
    // The fonts have to be set anew, while update() is enough for the card, whose colours
    // paintEvent reads at each paint.
    ui::onThemeChanged(this, [this] {
        number_->setFont(monoFont(14, 700));
        amount_->setFont(monoFont(13, 700));
        update();
    });

    connect(description_, &ui::SuggestionField::textEdited, this, [this](const QString& text) {
        setMaterials();
        edited({.description = text});
    });
    connect(description_, &ui::SuggestionField::selected, this, [this](const QString& name) { take(name); });
    connect(quantity_, &NumberInput::valueEdited, this, [this](double v) { edited({.quantity = v}); });
    connect(unit_, &QLineEdit::textEdited, this, [this](const QString& t) { edited({.unit = t}); });
    connect(price_, &NumberInput::valueEdited, this, [this](double v) { edited({.unitPrice = v}); });
    connect(discount_, &NumberInput::valueEdited, this, [this](double v) { edited({.discountPercent = v}); });
    // activated is emitted when the user chooses and not by setCurrentIndex, so a rate set from
    // outside does not come back as an edit.
    connect(vat_, &QComboBox::activated, this, [this](int index) {
        edited({.vatRate = index >= 0 ? vat_->itemData(index).toDouble() : 20.0});
    });
    connect(remove_, &QToolButton::clicked, this, [this] {
        const QString id = position_.id;
        editor_->remove(id);
    });
}

void PositionEditor::Row::setPosition(const InvoicePosition& position, int index, bool removable,
                                      bool isSmallBusiness) {
    position_ = position;
    index_ = index;
    number_->setText(QString::number(index + 1));
    remove_->setVisible(removable);
    if (smallBusiness_ != isSmallBusiness || columns_ == 0) {
        smallBusiness_ = isSmallBusiness;
        fieldBoxes_.last()->setVisible(!isSmallBusiness);
        // Forces a new grid even when the column count stays the same: a narrow row has 2 columns
        // with four fields as well as with five, and layoutFields would otherwise return early.
        columns_ = 0;
        layoutFields();
    }
    const QSignalBlocker block(vat_);
    // A rate that is not offered, such as 19, leaves -1: the box shows no choice while position_
    // keeps the rate.
    int selected = -1;
    for (int i = 0; i < vat_->count(); ++i)
        if (vat_->itemData(i).toDouble() == position.vatRate) selected = i;
    vat_->setCurrentIndex(selected);
    showAmounts();
}

void PositionEditor::Row::setMaterials() {
    QStringList names;
    for (const MaterialItem& m : materialOptions(editor_->materials_, description_->text())) names.append(m.name);
    description_->setSuggestions(names);
}

// The handlers name just the fields that changed; copyWith keeps the others. The amounts are
// refreshed from the row's own copy, so they do not wait for the owner's answer.
void PositionEditor::Row::edited(const InvoicePosition::Patch& patch) {
    position_ = position_.copyWith(patch);
    showAmounts();
    editor_->change(index_, position_);
}

// The first material with exactly this name counts, and an unknown name changes nothing. All
// values go out in one patch.
void PositionEditor::Row::take(const QString& name) {
    const MaterialItem* material = nullptr;
    for (const MaterialItem& m : editor_->materials_)
        if (m.name == name) {
            material = &m;
            break;
        }
    if (!material) return;
    unit_->setText(material->unit);
    // Without a price above 0 the current one stays: a typed 18.5 remains in the field and goes
    // into the patch.
    const bool priced = material->unitPrice > 0;
    if (priced) price_->setText(numberText(material->unitPrice));
    // material points into the editor's list, which may be replaced while the owner handles the
    // edit, so it is not used after this call.
    edited({.description = material->name,
            .unit = material->unit,
            .unitPrice = priced ? material->unitPrice : position_.unitPrice});
    description_->setSuggestions({});
}

void PositionEditor::Row::retext(const AppL10n& l) {
    const QString labels[] = {l.pick(u"Menge"_s, u"Quantity"_s, u"Sasia"_s),
                              l.pick(u"Einheit"_s, u"Unit"_s, u"Njësia"_s),
                              l.pick(u"Einzelpreis"_s, u"Unit price"_s, u"Çmimi për njësi"_s),
                              l.pick(u"Rabatt %"_s, u"Discount %"_s, u"Zbritje %"_s),
                              l.pick(u"MwSt."_s, u"VAT"_s, u"TVSH"_s)};
    QWidget* const inputs[] = {quantity_->edit(), unit_, price_->edit(), discount_->edit(), vat_};
    for (int i = 0; i < 5; ++i) {
        fieldLabels_[i]->setText(labels[i]);
        inputs[i]->setAccessibleName(labels[i]);
    }
    for (NumberInput* input : {quantity_, price_, discount_}) input->setL10n(l);
    description_->edit()->setAccessibleName(l.pick(u"Beschreibung"_s, u"Description"_s, u"Përshkrimi"_s));
    remove_->setToolTip(l.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s));
    remove_->setAccessibleName(remove_->toolTip());
    showAmounts();
}

QLineEdit* PositionEditor::Row::quantity() const { return quantity_->edit(); }
QLineEdit* PositionEditor::Row::unitPrice() const { return price_->edit(); }
QLineEdit* PositionEditor::Row::discount() const { return discount_->edit(); }

// isHidden asks about the label itself; isVisible would also be false while a parent is not on
// screen, and the text would come back empty.
QString PositionEditor::Row::grossText() const { return gross_->isHidden() ? QString() : gross_->sourceText(); }
QString PositionEditor::Row::amountText() const { return amount_->sourceText(); }

void PositionEditor::Row::showAmounts() {
    const AppL10n& l = editor_->l10n_;
    gross_->setVisible(position_.discount() > 0);
    gross_->setText(formatPrice(l, position_.gross0()));
    amount_->setText(formatPrice(l, position_.lineNet()));
}

// 2 columns below 420, 3 below 760, else one per field; the fields share the width.
void PositionEditor::Row::layoutFields() {
    // The margins take 12 on each side: a row 440 wide leaves 416 and gets 2 columns, 444 leaves
    // 420 and gets 3, and 784 leaves 760 and gets one per field.
    const QMargins m = layout()->contentsMargins();
    const int w = width() - m.left() - m.right();
    QList<QWidget*> shown = fieldBoxes_;
    if (smallBusiness_) shown.removeLast();  // no VAT choice
    const int n = int(shown.size());
    const int columns = w < 420 ? 2 : w < 760 ? 3 : n;
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* box : fieldBoxes_) gridLayout_->removeWidget(box);
    // Covers all five columns, since one no longer in use would keep its stretch and take up
    // width.
    for (int c = 0; c < 5; ++c) gridLayout_->setColumnStretch(c, c < columns ? 1 : 0);
    // With five fields in 3 columns, the discount (i = 3) lands in row 1, column 0, and VAT (i =
    // 4) beside it in column 1.
    for (int i = 0; i < n; ++i) gridLayout_->addWidget(shown[i], i / columns, i % columns);
}

void PositionEditor::Row::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFields();
}

void PositionEditor::Row::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& c = ui::Theme::of().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceContainerLow.isValid() ? c.surfaceContainerLow : c.surface);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

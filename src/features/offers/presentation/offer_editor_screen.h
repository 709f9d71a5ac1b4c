#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/editor_page.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/numbered_card.h"
#include "features/offers/domain/offer.h"
#include "features/offers/presentation/offers_controller.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class AddPhotoTile;
class CustomerPicker;
class NumberInput;
class ErrorView;
class PageHeader;
class PhotoGrid;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
namespace ui {
class Text;
}
namespace invoice_editor {
class DateSlot;
}

namespace offer_editor_detail {

// One position of the quote as an editable card. Its texts are taken from
// the position once, when the card is made; later positions only update
// the number, the line amount and whether it can be removed.
class PositionCard : public NumberedCard {
    Q_OBJECT
public:
    PositionCard(const OfferPosition& position, std::function<void(const OfferPosition&)> onChange,
                 std::function<void()> onRemove, QWidget* parent = nullptr);

    void setPosition(const OfferPosition& position, int index, bool removable, const AppL10n& l10n);
    const OfferPosition& position() const { return position_; }

    QPlainTextEdit* descriptionField() const { return description_->field(); }
    QLineEdit* quantityField() const;
    QLineEdit* unitField() const { return unit_; }
    QLineEdit* unitPriceField() const;
    NumberInput* quantityInput() const { return quantity_; }
    NumberInput* unitPriceInput() const { return unitPrice_; }
    QString amountText() const;

    // A quantity as the field first shows it: whole numbers without
    // decimals, others in their shortest decimal form ("2.5").
    static QString quantityText(double quantity);
    // A unit price as the field first shows it: two decimals, empty for 0.
    static QString unitPriceText(double unitPrice);

private:
    void change(const OfferPosition& next);

    OfferPosition position_;
    std::function<void(const OfferPosition&)> onChange_;
    CaptionedField<QPlainTextEdit>* description_;
    QList<ui::Text*> cellLabels_;  // quantity, unit, unit price
    NumberInput* quantity_;
    QLineEdit* unit_;
    NumberInput* unitPrice_;
    ui::Text* euro_;
    QLabel* amount_;
};

}  // namespace offer_editor_detail

// Writes a new quote ("/offers/new") or changes a stored one
// ("/offers/:offerId/edit"). It waits for the quote list before it makes
// its working copy: an id still loading never becomes a blank quote, a new
// quote is numbered from the whole list, and an id that is not in the list
// shows the not-found page. Which quote it edits is fixed once; later
// changes of the list leave the working copy alone, but when the stored
// quote changed since it was loaded, Save first asks whether to overwrite
// it or to load it again. Save goes back to the list; leaving any other way
// drops the edits.
class OfferEditorScreen : public QWidget {
    Q_OBJECT
public:
    using PositionCard = offer_editor_detail::PositionCard;
    enum class Mode { loading, editing, notFound, failed };

    OfferEditorScreen(state::ProviderContainer& container, std::optional<QString> offerId, QWidget* parent = nullptr);

    Mode mode() const;
    std::optional<OfferEditorKey> key() const { return key_; }
    // The working copy shown.
    const Offer& offer() const { return offer_; }

    PageHeader* header() const;
    QString titleText() const;
    QPushButton* saveButton() const;
    invoice_editor::DateSlot* dateSlot() const { return date_; }
    QString weekdayText() const;
    CustomerPicker* customerPicker() const { return picker_; }
    QLineEdit* titleField() const { return title_ ? title_->field() : nullptr; }
    QList<PositionCard*> cards() const { return cards_.rows(); }
    QPushButton* addPositionButton() const { return addPosition_; }
    QString totalText() const;
    PhotoGrid* photoGrid() const { return photos_; }
    QAbstractButton* addPhotoButton() const;
    // The error line's text; empty while it is hidden.
    QString errorText() const;
    bool isBusy() const;

    // What the buttons do (tests await them).
    QCoro::Task<void> save();
    QCoro::Task<void> addPhotos();
    QCoro::Task<void> pickDate();

private:
    void fixKey(OfferEditorKey key);
    void buildForm();
    void render(const Offer& offer);
    void syncCards();
    // The form's own checks before a save (false: the error line says why).
    bool checkForm();
    // Writes the working copy; a failure throws.
    QCoro::Task<bool> store();
    void setError(const QString& text);
    void retext();
    OfferEditor& editor();
    // Drops the edits and the form's texts and shows `stored`.
    void reloadFrom(const Offer& stored);

    state::Watcher watcher_;
    std::optional<QString> offerId_;
    AppL10n l10n_;
    std::optional<OfferEditorKey> key_;
    Offer offer_;
    using Frame = EditorFrame<Offer>;
    Frame frame_;
    QString error_;

    EditorPage* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    invoice_editor::DateSlot* date_ = nullptr;
    ui::Text* weekday_ = nullptr;
    CustomerPicker* picker_ = nullptr;
    CaptionedField<QLineEdit>* title_ = nullptr;
    ui::Text* positionsLabel_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    KeyedRows<PositionCard> cards_;
    QPushButton* addPosition_ = nullptr;
    ui::Text* totalCaption_ = nullptr;
    QLabel* total_ = nullptr;
    ui::Text* photosLabel_ = nullptr;
    PhotoGrid* photos_ = nullptr;
    AddPhotoTile* addPhoto_ = nullptr;
    QList<QString> shownPhotos_;
    ui::Text* errorLine_ = nullptr;
};

#pragma once

#include "core/widgets/editor_page.h"
#include "core/widgets/labelled_field.h"
#include "features/receipts/domain/receipt.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppCard;
class AppL10n;
class EmptyState;
class NumberInput;
class ErrorView;
class PageHeader;
class PhotoGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

namespace receipt_editor_detail {

// The 92 x 92 square with an outline and an add-photo icon that ends the
// photo grid.
class AddPhotoTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddPhotoTile(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {92, 92}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace receipt_editor_detail

// The form of one receipt: "receiptNew" records a new one, "receiptEdit"
// (with `receiptId`) edits a stored one. An edited receipt is looked up
// once the list has arrived: until then a spinner shows, and an id that is
// not in the list shows a not-found notice, never a blank form that would
// be saved as a new receipt. Saving writes only what the form changed and,
// when the stored receipt changed since it was loaded, first asks whether to
// overwrite it or to load it again. Saving goes back to the list; leaving
// by the back button discards every change.
class ReceiptEditorScreen : public QWidget {
    Q_OBJECT
public:
    using AddPhotoTile = receipt_editor_detail::AddPhotoTile;

    ReceiptEditorScreen(state::ProviderContainer& container, std::optional<QString> receiptId,
                        QWidget* parent = nullptr);

    QString title() const;
    PageHeader* header() const;
    QPushButton* saveButton() const;
    bool isBusy() const;
    // Whether the form shows (not the spinner, the error or the not-found notice).
    bool showsForm() const;
    bool showsSpinner() const;
    EmptyState* notFoundView() const { return notFound_; }
    ErrorView* errorView() const;
    // The edited receipt as the form holds it (typed texts not yet applied).
    const Receipt& draft() const { return draft_; }

    ui::SegmentedButton* kindSelector() const { return kind_; }
    QLineEdit* titleField() const { return title_->field(); }
    QLineEdit* supplierField() const { return supplier_->field(); }
    QLineEdit* grossField() const;
    NumberInput* grossInput() const { return gross_->field(); }
    QComboBox* vatBox() const { return vat_->field(); }
    QLineEdit* dateField() const { return date_->field(); }
    QPlainTextEdit* noteField() const { return note_->field(); }
    PhotoGrid* photoGrid() const { return photos_; }
    AddPhotoTile* addPhotoTile() const { return addPhoto_; }
    // The "processing photos" line, shown while busy.
    QWidget* busyLine() const { return busyLine_; }

private:
    void buildForm(QWidget* card);
    void startEditing(const Receipt& receipt);
    void retext(const AppL10n& l10n);
    void showDate();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> addPhotos();
    QCoro::Task<void> save();
    // Writes the form's receipt; whether it was stored.
    QCoro::Task<bool> store();

    state::Watcher watcher_;
    std::optional<QString> receiptId_;
    Receipt draft_;
    std::optional<Receipt> loaded_;  // the stored receipt the form started from
    using Frame = EditorFrame<Receipt>;
    Frame frame_;

    EditorPage* page_ = nullptr;
    EmptyState* notFound_ = nullptr;
    AppCard* formCard_ = nullptr;

    ui::SegmentedButton* kind_ = nullptr;
    CaptionedField<QLineEdit>* title_ = nullptr;
    CaptionedField<QLineEdit>* supplier_ = nullptr;
    CaptionedField<NumberInput>* gross_ = nullptr;
    CaptionedField<QComboBox>* vat_ = nullptr;
    CaptionedField<QLineEdit>* date_ = nullptr;
    CaptionedField<QPlainTextEdit>* note_ = nullptr;
    ui::Text* photosLabel_ = nullptr;
    QWidget* busyLine_ = nullptr;
    ui::Text* busyText_ = nullptr;
    PhotoGrid* photos_ = nullptr;
    AddPhotoTile* addPhoto_ = nullptr;
};

#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/editor_page.h"
#include "core/widgets/labelled_field.h"
#include "features/invoices/domain/invoice.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppCard;
class CustomerPicker;
class ErrorView;
class InvoiceDesignPanel;
class InvoicePreview;
class PageHeader;
class PositionEditor;
class QComboBox;
class NumberInput;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace ui {
class SegmentedButton;
class Switch;
class Text;
}  // namespace ui
namespace invoice_editor {
class DateSlot;
class Letterhead;
class Totals;
}  // namespace invoice_editor

// The page on which an invoice is written or changed ("/invoices/new",
// "/invoices/:invoiceId/edit"). It waits for the invoice list and the
// firm's profile (a spinner meanwhile), then makes its draft once: the
// stored invoice of the id, or a new one numbered, footed and taxed from
// the profile; an id that is not in the list shows the not-found page.
// Every edit replaces the draft; nothing is stored before Save, which opens
// the saved invoice's page. Save writes only what the editor changed; when
// the stored invoice changed since it was loaded, it first asks whether to
// overwrite it or to load it again. From 1080 wide the invoice shows beside
// the form.
class InvoiceEditorScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int previewFrom = 1080;
    static constexpr int maxWidth = 1480;
    enum class State { loading, editing, notFound, failed };
    enum class Slot { invoice, due, serviceFrom, serviceTo };
    static constexpr int paymentTerms[] = {0, 7, 14, 30, 60};

    InvoiceEditorScreen(state::ProviderContainer& container, std::optional<QString> invoiceId,
                        QWidget* parent = nullptr);
    ~InvoiceEditorScreen() override;

    State state() const;
    const std::optional<Invoice>& draft() const { return draft_; }

    // The form's parts; null until the draft is made.
    QPushButton* saveButton() const;
    QPushButton* previewButton() const;
    ui::SegmentedButton* segments() const { return segments_; }
    CustomerPicker* customerPicker() const { return picker_; }
    QLineEdit* numberField() const { return number_ ? number_->field() : nullptr; }
    QLineEdit* referenceField() const { return reference_ ? reference_->field() : nullptr; }
    QLineEdit* discountField() const;
    QPlainTextEdit* headerTextField() const;
    QPlainTextEdit* footerTextField() const;
    QComboBox* paymentTermField() const { return paymentTerm_ ? paymentTerm_->field() : nullptr; }
    ui::Switch* smallBusinessSwitch() const { return smallBusiness_; }
    invoice_editor::DateSlot* dateSlot(Slot slot) const;
    PositionEditor* positionEditor() const { return positions_; }
    InvoiceDesignPanel* designPanel() const { return designPanel_; }
    QStringList totalsLines() const;
    // The preview beside the form, when the window is wide enough.
    InvoicePreview* sidePreview() const;
    bool sidePreviewShown() const;
    ErrorView* errorView() const;

    // What the buttons and slots do (tests await them).
    QCoro::Task<void> save();
    QCoro::Task<void> pickDate(Slot slot);
    void openPreviewPage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void checkLoaded();
    // Makes the draft and the form; false when the invoice is not there.
    bool makeDraft();
    // The form's own checks before a save (false: a snack bar says why).
    bool checkForm();
    // Writes the draft; whether it was stored.
    QCoro::Task<bool> store();
    // The snack bar of a failed save: a taken number offers the next free one.
    void showSaveFailure();
    void buildForm();
    // Drops the form and the draft and edits `stored` afresh.
    void reload(const Invoice& stored);
    std::optional<Invoice> storedInvoice() const;
    QWidget* buildTermsCard(QWidget* parent);
    QWidget* buildTextCard(QWidget* parent);
    void setDraft(Invoice draft);
    void refreshDraftViews();
    void retext();
    void arrange();
    void showFailure(const QString& detail);

    state::Watcher watcher_;
    std::optional<QString> invoiceId_;
    AppL10n l10n_;
    std::optional<QList<Invoice>> invoices_;
    std::optional<Invoice> draft_;
    std::optional<Invoice> loaded_;  // the stored invoice the draft started from
    using Frame = EditorFrame<Invoice>;
    Frame frame_;

    EditorPage* page_ = nullptr;
    QWidget* editor_ = nullptr;
    QWidget* previewColumn_ = nullptr;
    ui::Text* previewLabel_ = nullptr;
    InvoicePreview* sidePreview_ = nullptr;

    QPushButton* previewButton_ = nullptr;
    ui::SegmentedButton* segments_ = nullptr;
    QStackedWidget* segmentStack_ = nullptr;
    CustomerPicker* picker_ = nullptr;
    CaptionedField<QLineEdit>* number_ = nullptr;
    CaptionedField<QLineEdit>* reference_ = nullptr;
    CaptionedField<QComboBox>* paymentTerm_ = nullptr;
    CaptionedBox* discountBox_ = nullptr;
    NumberInput* discount_ = nullptr;
    ui::Switch* smallBusiness_ = nullptr;
    ui::Text* smallBusinessTitle_ = nullptr;
    ui::Text* smallBusinessLine_ = nullptr;
    ui::Text* discountSuffix_ = nullptr;
    PositionEditor* positions_ = nullptr;
    InvoiceDesignPanel* designPanel_ = nullptr;
    invoice_editor::Totals* totals_ = nullptr;
    QList<invoice_editor::DateSlot*> slots_;
    CaptionedField<QPlainTextEdit>* headerText_ = nullptr;  // above the positions
    CaptionedField<QPlainTextEdit>* footerText_ = nullptr;  // below them
    QList<QWidget*> backButtons_;
};

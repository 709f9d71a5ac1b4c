#pragma once

#include "core/widgets/editor_page.h"
#include "features/customers/domain/customer.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class AppL10n;
template <typename Field>
class CaptionedField;
class EmptyState;
class ErrorView;
class PageHeader;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The form that creates a customer ("/customers/new") or edits one
// ("/customers/:customerId/edit"). Editing waits for the customer list and
// shows a spinner meanwhile, so no field ever starts blank; an id that no
// customer has shows a not-found notice instead of a form. When the stored
// customer changed since it was loaded, saving first asks whether to
// overwrite it or to load it again. Saving goes back to the customer list.
class CustomerEditorScreen : public QWidget {
    Q_OBJECT
public:
    // Rows of fields stand side by side from this width on.
    static constexpr int sideBySideFrom = 520;

    CustomerEditorScreen(state::ProviderContainer& container, std::optional<QString> customerId,
                         QWidget* parent = nullptr);

    enum class Shown { loading, form, notFound, error };
    Shown shown() const;

    PageHeader* header() const;
    QString title() const;
    QPushButton* saveButton() const;
    ui::SegmentedButton* kindChoice() const { return kind_; }
    // The field under a key ("company", "contact", "salutation", "first",
    // "last", "number", "vat", "street", "postal", "city", "country", "email",
    // "phone"); "note" is the multi-line noteField().
    QLineEdit* field(const QString& key) const;
    QPlainTextEdit* noteField() const;
    // Whether the rows of the first card lie side by side.
    bool rowsSideBySide() const;
    ErrorView* errorView() const;

private:
    QWidget* makeMissingPage();
    void buildForm(const Customer& customer);
    void retext(const AppL10n& l10n);
    void showKind(CustomerKind kind);
    Customer edited() const;
    QCoro::Task<void> save();
    // Writes the form's customer; whether it was stored.
    QCoro::Task<bool> store();
    // The snack bar of a failed save, with the store's error.
    void showSaveFailure();
    // Drops the edits and fills the form with `stored`.
    void reloadFrom(const Customer& stored);

    state::Watcher watcher_;
    std::optional<QString> customerId_;
    Customer customer_;  // the stored customer being edited, or the new one
    bool stored_ = false;
    using Frame = EditorFrame<Customer>;
    Frame frame_;
    std::optional<CustomerKind> chosenKind_;

    EditorPage* page_ = nullptr;
    QWidget* formPage_ = nullptr;
    QWidget* missingPage_ = nullptr;
    ui::SegmentedButton* kind_ = nullptr;
    QWidget* companyBox_ = nullptr;
    QWidget* firstRow_ = nullptr;
    QHash<QString, CaptionedField<QLineEdit>*> fields_;
    CaptionedField<QPlainTextEdit>* note_ = nullptr;
    QList<ui::Text*> cardTitles_;
    PageHeader* missingHeader_ = nullptr;
    ui::Text* missingTitle_ = nullptr;
    EmptyState* missing_ = nullptr;
};

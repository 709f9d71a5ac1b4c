#pragma once

#include "core/widgets/editor_page.h"
#include "core/widgets/keyed_rows.h"
#include "features/columns/domain/custom_column.h"
#include "features/entries/presentation/entry_editor.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>

class PageHeader;
class PersonCard;
class PhotoGrid;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
namespace ui {
class Text;
}
class GrowingTextEdit;
namespace entry_form {
class TapField;
}  // namespace entry_form

namespace entry_editor_detail {
class FieldLabel;
class CustomColumnField;
}  // namespace entry_editor_detail

// The form of one site-log row: site name, date, the people with their
// times, the description, the firm's extra columns and photos. It edits the
// draft of `entryEditorProvider` and, after saving, shows the row's site.
//
// With a site it first waits for the site and its rows (a spinner); a row id
// that is not among them shows the not-found page. When the stored row
// changed since it was loaded, Save first asks whether to overwrite it or
// to load it again.
class EntryEditorScreen : public QWidget {
    Q_OBJECT
public:
    EntryEditorScreen(state::ProviderContainer& container, EntryEditorArgs args, QWidget* parent = nullptr);
    ~EntryEditorScreen() override;

    enum class View { loading, failed, notFound, form };
    View view() const;
    const EntryEditorArgs& args() const { return args_; }

    QCoro::Task<void> save();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> addPhotos();

    // What the form shows (for tests); none before the form exists.
    QString title() const;
    PageHeader* header() const;
    QLineEdit* siteNameField() const { return siteName_; }
    entry_form::TapField* dateField() const { return date_; }
    QString weekdayText() const;
    QList<PersonCard*> personCards() const;
    QPushButton* addPersonButton() const { return addPerson_; }
    QString totalText() const;
    QPlainTextEdit* descriptionField() const;
    QLineEdit* customField(const QString& columnId) const;
    QStringList customLabels() const;
    PhotoGrid* photoGrid() const { return photos_; }
    QAbstractButton* addPhotoTile() const { return addPhoto_; }
    QString errorText() const;
    QPushButton* saveButton() const;
    bool isBusy() const;

private:
    void checkLoaded();
    // Makes the draft and the form; false when the row is not there.
    bool startEditing();
    void buildForm();
    void render(const EntryDraft& draft);
    void renderColumns();
    void retext();
    void updateRole();
    // The form's own checks before a save (false: the error line says why).
    bool checkForm();
    // Writes the draft; whether it was stored (a failure is logged and kept).
    QCoro::Task<bool> store();
    enum class FormError { none, siteNameMissing, siteNameTaken, nobodyNamed, failed };
    void setError(FormError error);
    void goBack();
    EntryEditor& editor();
    // Drops the edits and the form and edits `stored` afresh.
    void reloadFrom(const WorkEntry& stored);

    state::Watcher watcher_;
    state::Watcher loadWatcher_;
    EntryEditorArgs args_;
    using Frame = EditorFrame<WorkEntry>;
    Frame frame_;
    EditorPage* page_ = nullptr;
    QWidget* form_ = nullptr;

    std::optional<EntryDraft> draft_;
    QList<CustomColumn> columns_;
    bool manager_ = false;
    FormError error_ = FormError::none;
    std::exception_ptr failure_;  // of the last save, for its message
    std::optional<Site> savedSite_;  // of the last save

    entry_editor_detail::FieldLabel* siteLabel_ = nullptr;
    entry_editor_detail::FieldLabel* dateLabel_ = nullptr;
    entry_editor_detail::FieldLabel* peopleLabel_ = nullptr;
    QLineEdit* siteName_ = nullptr;
    QAction* lock_ = nullptr;
    entry_form::TapField* date_ = nullptr;
    ui::Text* weekday_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    KeyedRows<PersonCard> cards_;
    QPushButton* addPerson_ = nullptr;
    ui::Text* totalLabel_ = nullptr;
    ui::Text* total_ = nullptr;
    ui::Text* descriptionHeading_ = nullptr;
    GrowingTextEdit* description_ = nullptr;
    QVBoxLayout* columnsLayout_ = nullptr;
    KeyedRows<entry_editor_detail::CustomColumnField> columnFields_;
    ui::Text* photosHeading_ = nullptr;
    PhotoGrid* photos_ = nullptr;
    QAbstractButton* addPhoto_ = nullptr;
    ui::Text* errorLabel_ = nullptr;
};

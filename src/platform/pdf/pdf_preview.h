#pragma once

#include "pdf/print_service.h"

#include <QByteArray>
#include <QColor>
#include <QWidget>

#include <QPoint>

#include <memory>
#include <optional>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;

namespace ui {
class Text;
}

namespace pdf {

// The visible texts of the preview, in the app's language.
struct PreviewTexts {
    QString print;
    QString share;
    QString error;    // when the document cannot be made, printed or saved
    QString preview;  // the accessible name of the page view
    SaveFileChooser::Texts save;
};

struct PreviewOptions {
    QString fileName;            // the document's name for printing and sharing
    bool actions = true;         // the action bar with print and share
    PageFormat format = defaultPageFormat();  // fixed: the user does not switch it
    QColor background;           // behind the pages; invalid: the view's own
};

// An in-app preview of a PDF document: the pages of the document laid out
// for the preview's format (rendered off the UI thread), with an action bar
// that prints (the platform's print dialog, the document laid out anew for
// the chosen paper) and shares (saved where the user chooses, under the
// sanitised document name). While the first document is made it shows a
// progress indicator; a later one replaces the pages on show only when it
// is ready, at the same scroll position. When it cannot be made, the error
// text. Errors of printing or
// saving show the error text above the pages.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    enum class State { rendering, ready, failed };

    PdfPreview(LayoutFn layout, PreviewOptions options, PreviewTexts texts,
               std::shared_ptr<PrintDialog> printDialog = std::make_shared<SystemPrintDialog>(),
               std::shared_ptr<SaveFileChooser> chooser = std::make_shared<SystemSaveFileChooser>(),
               QWidget* parent = nullptr);
    ~PdfPreview() override;

    void setTexts(const PreviewTexts& texts);
    // Shows the document made by `layout` (the data changed).
    void setDocumentLayout(LayoutFn layout);

    State state() const { return state_; }
    const PreviewOptions& options() const { return options_; }
    // The PDF on show (empty until rendered).
    const QByteArray& pdf() const { return bytes_; }
    QPdfDocument* document() const { return document_; }
    QPdfView* view() const { return view_; }

    // The actions of the print and share buttons; they report their errors
    // in the preview and never throw.
    QCoro::Task<void> print();
    QCoro::Task<void> share();

Q_SIGNALS:
    void stateChanged(pdf::PdfPreview::State state);

private:
    void render();
    QCoro::Task<void> renderTask(quint64 generation);
    void setState(State state);
    void setBusy(bool busy);
    void updateButtons();
    void showMessage(bool on);

    LayoutFn layout_;
    PreviewOptions options_;
    PreviewTexts texts_;
    std::shared_ptr<PrintDialog> printDialog_;
    std::shared_ptr<SaveFileChooser> chooser_;

    State state_ = State::rendering;
    bool busy_ = false;
    quint64 generation_ = 0;
    QByteArray bytes_;
    QBuffer* buffer_ = nullptr;

    QPushButton* printButton_ = nullptr;
    QPushButton* shareButton_ = nullptr;
    ui::Text* message_ = nullptr;
    ui::Text* failure_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPdfDocument* document_ = nullptr;
    QPdfView* view_ = nullptr;
    std::optional<QPoint> keptScroll_;  // where the next document shows
};

}  // namespace pdf

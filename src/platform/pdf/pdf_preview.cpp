/*
 * Shows a PDF made in the background and lets the user print it or save it. render() starts
 * renderTask, which loads the finished bytes into the QPdfDocument; the document's status signal
 * then turns the state to ready or failed. setState chooses the visible page of the stack, and the
 * state together with the busy flag enables the buttons. print and share are coroutines that take
 * turns through the busy flag. The widget may be destroyed while a coroutine waits, so each checks
 * a QPointer before touching members again.
 */
#include "pdf/pdf_preview.h"

#include "async/task.h"
#include "log/developer_log.h"
#include "pdf/render.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/text.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pdf {
namespace {

const QString logName = QStringLiteral("pdf");

// The layout hands child over to the new page, so child may be created without a parent.
QWidget* centred(QWidget* child, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

}  // namespace

PdfPreview::PdfPreview(LayoutFn layout, PreviewOptions options, PreviewTexts texts,
                       std::shared_ptr<PrintDialog> printDialog, std::shared_ptr<SaveFileChooser> chooser,
                       QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)), options_(std::move(options)), texts_(std::move(texts)),
      printDialog_(std::move(printDialog)), chooser_(std::move(chooser)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Without the action bar both button pointers stay null, which is why setTexts and
    // updateButtons test them.
    if (options_.actions) {
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("pdfActionBar"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addStretch();
        printButton_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), QStringLiteral("print"), 18, bar);
        printButton_->setObjectName(QStringLiteral("pdfPrint"));
        shareButton_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), QStringLiteral("share"), 18, bar);
        shareButton_->setObjectName(QStringLiteral("pdfShare"));
        row->addWidget(printButton_);
        row->addWidget(shareButton_);
        column->addWidget(bar);
        connect(printButton_, &QPushButton::clicked, this,
                [this] { async::spawn(print(), QStringLiteral("print failed"), logName); });
        connect(shareButton_, &QPushButton::clicked, this,
                [this] { async::spawn(share(), QStringLiteral("share failed"), logName); });
    }

    message_ = new ui::Text(QString(), ui::TextRole::bodyMedium, this);
    message_->setObjectName(QStringLiteral("pdfMessage"));
    message_->setColorRole(ui::ColorRole::error);
    message_->setContentsMargins(12, 6, 12, 6);
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);

    // The order of adding matters: setState addresses the pages by index, 0 for progress, 1 for
    // the failure text and 2 for the view.
    stack_ = new QStackedWidget(this);
    auto* progress = new ui::CircularProgress(36, 3, nullptr);
    stack_->addWidget(centred(progress, stack_));
    failure_ = new ui::Text(QString(), ui::TextRole::bodyLarge, nullptr);
    failure_->setObjectName(QStringLiteral("pdfFailure"));
    failure_->setColorRole(ui::ColorRole::error);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    stack_->addWidget(centred(failure_, stack_));

    document_ = new QPdfDocument(this);
    view_ = new QPdfView(stack_);
    view_->setObjectName(QStringLiteral("pdfView"));
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setPageSpacing(12);
    view_->setDocumentMargins(QMargins(12, 12, 12, 12));
    if (options_.background.isValid()) {
        QPalette palette = view_->palette();
        // QPdfView fills the area behind its pages with the palette's Dark colour.
        palette.setColor(QPalette::Dark, options_.background);
        view_->setPalette(palette);
    }
    view_->setDocument(document_);
    stack_->addWidget(view_);
    column->addWidget(stack_, 1);

    connect(document_, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        if (status == QPdfDocument::Status::Ready) {
            setState(State::ready);
            // The scroll bars limit the value to their range, so a shorter document shows its end.
            // A load that fails leaves the position stored for the next document that succeeds.
            if (keptScroll_) {
                view_->horizontalScrollBar()->setValue(keptScroll_->x());
                view_->verticalScrollBar()->setValue(keptScroll_->y());
                keptScroll_.reset();
            }
        }
        if (status == QPdfDocument::Status::Error) {
            devlog::write(QStringLiteral("preview could not be read"), logName);
            setState(State::failed);
        }
    });

    // Both calls come last: setTexts writes to the widgets made above, and render() relies on the
    // stack and the status connection.
    setTexts(texts_);
    render();
}

PdfPreview::~PdfPreview() = default;

// Changes labels only and renders nothing anew. The texts of the save dialog take effect at the
// next share.
void PdfPreview::setTexts(const PreviewTexts& texts) {
    texts_ = texts;
    if (printButton_) printButton_->setText(texts_.print);
    if (shareButton_) shareButton_->setText(texts_.share);
    message_->setText(texts_.error);
    failure_->setText(texts_.error);
    view_->setAccessibleName(texts_.preview);
}

void PdfPreview::setDocumentLayout(LayoutFn layout) {
    layout_ = std::move(layout);
    render();
}

void PdfPreview::render() {
    setState(State::rendering);
    // The new number outdates tasks still running; they finish, but their results are dropped. The
    // first render emits no stateChanged, as the state starts out as rendering.
    async::spawn(renderTask(++generation_), QStringLiteral("preview failed"), logName);
}

QCoro::Task<void> PdfPreview::renderTask(quint64 generation) {
    QPointer<PdfPreview> self = this;
    QByteArray bytes;
    std::exception_ptr error;
    try {
        // Tasks are named before they are awaited: GCC 12 may destroy a
        // temporary of a co_await expression twice.
        auto written = writePdfInBackground(layout_(options_.format));
        bytes = co_await std::move(written);
    } catch (...) {
        // Kept until after the check below, so that the failure of an outdated render is neither
        // logged nor shown.
        error = std::current_exception();
    }
    if (!self || generation != generation_) co_return;  // gone, or a newer document is on its way
    if (error) {
        devlog::write(QStringLiteral("preview failed"), logName, error);
        setState(State::failed);
        co_return;
    }
    // From here pdf() returns the new bytes, though the state stays rendering until the document
    // reports ready.
    bytes_ = std::move(bytes);
    // The pages on show make way for the new ones where the reader was: the
    // same scroll position (and so the same page) once they are laid out.
    if (document_->status() == QPdfDocument::Status::Ready)
        keptScroll_ = QPoint(view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value());
    // The document reads from the buffer it was given, so the old buffer is deleted only after the
    // document has been closed and moved to the new one.
    auto* buffer = new QBuffer(this);
    buffer->setData(bytes_);
    buffer->open(QIODevice::ReadOnly);
    document_->close();
    document_->load(buffer);
    delete buffer_;
    buffer_ = buffer;
}

void PdfPreview::setState(State state) {
    // After a failure pdf() is empty instead of returning the previous document.
    if (state == State::failed) bytes_.clear();
    const bool changed = state != state_;
    state_ = state;
    // While a new document is made, pages already on show stay on show.
    const bool showsPages = stack_->currentIndex() == 2 && document_->status() == QPdfDocument::Status::Ready;
    // Pages stay only if the view is the visible page and its document is ready. A render after a
    // failure therefore shows the progress indicator again.
    if (state != State::rendering || !showsPages)
        stack_->setCurrentIndex(state == State::rendering ? 0 : state == State::failed ? 1 : 2);
    updateButtons();
    // Emitted last, so a listener finds state(), the visible page and the buttons already up to
    // date.
    if (changed) Q_EMIT stateChanged(state);
}

void PdfPreview::setBusy(bool busy) {
    busy_ = busy;
    updateButtons();
}

void PdfPreview::updateButtons() {
    // Old pages may still be visible during a render, but the buttons stay disabled until the new
    // document is ready.
    if (printButton_) printButton_->setEnabled(!busy_ && state_ == State::ready);
    if (shareButton_) shareButton_->setEnabled(!busy_ && state_ == State::ready);
}

void PdfPreview::showMessage(bool on) { message_->setVisible(on); }

// Lays the document out anew instead of printing bytes_, so unlike share it does not ask for the
// ready state. A second call while either action runs returns at once.
QCoro::Task<void> PdfPreview::print() {
    if (busy_) co_return;
    QPointer<PdfPreview> self = this;
    showMessage(false);
    setBusy(true);
    // Held here: the widget may go while the dialog is open.
    const auto dialog = printDialog_;
    // A copy, so a setDocumentLayout call while the dialog is open does not change what this job
    // prints.
    const LayoutFn layout = layout_;
    bool failed = false;
    try {
        // The dialog goes in by reference and must outlive the wait, which the local pointer above
        // ensures. A cancelled dialog gives false, not an exception, and so shows no error.
        auto printed = printDocument(*dialog, window(), options_.fileName, layout, options_.format);
        co_await std::move(printed);
    } catch (...) {
        devlog::write(QStringLiteral("print failed"), logName, std::current_exception());
        failed = true;
    }
    if (!self) co_return;
    // Reached after success, cancel and failure alike, so the buttons do not stay disabled.
    setBusy(false);
    showMessage(failed);
}

QCoro::Task<void> PdfPreview::share() {
    // Only in the ready state does bytes_ belong to the document on show.
    if (busy_ || state_ != State::ready) co_return;
    QPointer<PdfPreview> self = this;
    showMessage(false);
    setBusy(true);
    const auto chooser = chooser_;
    // Its own copy: a render that ends while the chooser is open may replace or clear bytes_, and
    // the file still gets the document the user shared.
    const QByteArray bytes = bytes_;
    bool failed = false;
    try {
        auto chosen = chooser->choose(window(), sanitizeFileName(options_.fileName), texts_.save);
        const std::optional<QString> path = co_await std::move(chosen);
        // No path means the user cancelled: nothing is written and no error appears. An exception
        // from saveFile ends in the same handler as one from the chooser.
        if (path) saveFile(bytes, *path);
    } catch (...) {
        devlog::write(QStringLiteral("share failed"), logName, std::current_exception());
        failed = true;
    }
    if (!self) co_return;
    setBusy(false);
    showMessage(failed);
}

}  // namespace pdf

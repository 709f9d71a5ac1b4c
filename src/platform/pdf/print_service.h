#pragma once

#include "pdf/document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// Printing, saving and sharing PDF documents through the platform. The
// platform's dialogs stand behind small interfaces so tests can replace them.
namespace pdf {

// Lays a document out for a page format (the paper the user chose when
// printing, the preview's format otherwise). May throw (a font that cannot
// be loaded); runs on the UI thread.
using LayoutFn = std::function<Document(const PageFormat&)>;

// The platform's print dialog.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Shows the dialog for `printer` (its job already named) and answers
    // whether the user chose to print. Never blocks the event loop.
    virtual QCoro::Task<bool> choose(QPrinter& printer, QWidget* parent) = 0;
};

// QPrintDialog, opened window-modal and awaited.
class SystemPrintDialog final : public PrintDialog {
public:
    QCoro::Task<bool> choose(QPrinter& printer, QWidget* parent) override;
};

// The platform's chooser of where to save a file.
class SaveFileChooser {
public:
    // The visible texts of the chooser, in the app's language.
    struct Texts {
        QString title;
        QString save;
        QString cancel;
        QString fileName;
        QString fileType;
        QString lookIn;
    };
    virtual ~SaveFileChooser() = default;
    // Answers the chosen path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> choose(QWidget* parent, const QString& suggestedName,
                                                       const Texts& texts) = 0;
};

// QFileDialog for saving a PDF, opened window-modal and awaited.
class SystemSaveFileChooser final : public SaveFileChooser {
public:
    QCoro::Task<std::optional<QString>> choose(QWidget* parent, const QString& suggestedName,
                                               const Texts& texts) override;
};

// A file name made from user text that every file system accepts: path
// separators, characters that file systems refuse and control characters
// become "_"; invisible format characters (direction overrides, zero
// widths) go; leading and trailing dots and blanks of the name before its
// extension go; the name is cut to 120 characters. A name that is empty
// then becomes `fallbackStem` (with the extension). A name the system
// reserves for a device ("CON", "nul", "COM1", with any extension) gets a
// "_" after it ("CON_.pdf").
QString sanitizeFileName(const QString& name, const QString& fallbackStem = QStringLiteral("document"));

// The paper the printer is set to, in points, as a page format.
PageFormat pageFormatOf(const QPrinter& printer);

// Opens the print dialog for a document named `jobName` (made safe by
// sanitizeFileName, as the name of a file would be); when the user
// prints, lays the document out for the chosen paper and draws it onto the
// printer. Answers true when printed, false when cancelled; throws what
// laying out or printing throws.
QCoro::Task<bool> printDocument(PrintDialog& dialog, QWidget* parent, QString jobName, LayoutFn layout,
                                PageFormat initial = defaultPageFormat());

// Writes the bytes to `path` at once or not at all; throws std::runtime_error
// naming the path when it cannot.
void saveFile(const QByteArray& bytes, const QString& path);

}  // namespace pdf

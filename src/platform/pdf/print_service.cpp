#include "pdf/print_service.h"

#include "pdf/render.h"
#include "ui/dialog.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace pdf {

QCoro::Task<bool> SystemPrintDialog::choose(QPrinter& printer, QWidget* parent) {
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    dialog->setWindowModality(Qt::WindowModal);
    // Ends as cancelled when the parent goes away with the dialog.
    auto wait = ui::openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> SystemSaveFileChooser::choose(QWidget* parent, const QString& suggestedName,
                                                                  const Texts& texts) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent, texts.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    dialog->setLabelText(QFileDialog::Accept, texts.save);
    dialog->setLabelText(QFileDialog::Reject, texts.cancel);
    dialog->setLabelText(QFileDialog::FileName, texts.fileName);
    dialog->setLabelText(QFileDialog::FileType, texts.fileType);
    dialog->setLabelText(QFileDialog::LookIn, texts.lookIn);
    dialog->setWindowModality(Qt::WindowModal);
    auto wait = ui::openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    if (!dialog) co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

QString sanitizeFileName(const QString& name, const QString& fallbackStem) {
    // The extension: a short run of letters and digits after the last dot.
    QString stem = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.size() - dot - 1 >= 1 && name.size() - dot - 1 <= 5) {
        const QString ext = name.mid(dot + 1);
        if (std::all_of(ext.begin(), ext.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; })) {
            stem = name.left(dot);
            extension = QLatin1Char('.') + ext;
        }
    }
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(stem.size());
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        // Invisible format characters (direction overrides and isolates, zero
        // widths, the byte-order mark) would make the name read otherwise
        // than it is ("rechnung<RLO>fdp.exe"): they go, as do unpaired halves
        // of surrogate pairs and characters outside Unicode.
        if (c.isSurrogate()) {
            const bool paired = c.isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate();
            if (!paired) continue;
            const char32_t code = QChar::surrogateToUcs4(c, stem.at(i + 1));
            const auto category = QChar::category(code);
            if (category != QChar::Other_Format && category != QChar::Other_NotAssigned) out += stem.mid(i, 2);
            ++i;
            continue;
        }
        if (c.category() == QChar::Other_Format) continue;
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        out += control || refused.contains(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                   ? QLatin1Char('_')
                   : c;
    }
    auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && trimmable(out.at(from))) ++from;
    while (to > from && trimmable(out.at(to - 1))) --to;
    out = out.mid(from, to - from);
    const qsizetype room = 120 - extension.size();
    if (out.size() > room) {
        out.truncate(room);
        if (out.back().isHighSurrogate()) out.chop(1);
        while (!out.isEmpty() && trimmable(out.back())) out.chop(1);
    }
    if (out.isEmpty()) out = fallbackStem;
    // Names the system reserves for devices, with any extension ("CON",
    // "nul.txt", "COM1"), open the device instead of a file there.
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|"
                                                            "LPT[0-9\u00B9\u00B2\u00B3]|CONIN\\$|CONOUT\\$)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString base = out.section(QLatin1Char('.'), 0, 0).trimmed();
    if (reserved.match(base).hasMatch()) {
        const qsizetype end = out.indexOf(QLatin1Char('.'));
        out.insert(end < 0 ? out.size() : end, QLatin1Char('_'));
    }
    return out + extension;
}

PageFormat pageFormatOf(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRectPoints();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return {layout.pageSize().name(), full.size(), margins};
}

QCoro::Task<bool> printDocument(PrintDialog& dialog, QWidget* parent, QString jobName, LayoutFn layout,
                                PageFormat initial) {
    QPrinter printer(QPrinter::HighResolution);
    // The job name comes from user text (a site's or a person's name) and
    // becomes a file's name where the job is printed to a file or spooled:
    // it is made safe as every file name is.
    printer.setDocName(sanitizeFileName(jobName));
    printer.setPageSize(QPageSize(initial.size.toSize(), initial.name));
    printer.setPageOrientation(initial.size.width() > initial.size.height() ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    auto choosing = dialog.choose(printer, parent);
    if (!co_await std::move(choosing)) co_return false;
    const Document document = layout(pageFormatOf(printer));
    print(document, printer);
    co_return true;
}

void saveFile(const QByteArray& bytes, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        // The file's name only: its folder may name the user or the machine.
        throw std::runtime_error(("cannot save " + QFileInfo(path).fileName() + ": " + file.errorString()).toStdString());
}

}  // namespace pdf

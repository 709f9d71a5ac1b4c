#pragma once

#include "pdf/document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

class QPagedPaintDevice;
class QPrinter;

namespace pdf {

// Lays the document out and draws it onto `device` (whose paper the caller
// set to the document's page size, drawing from its corner), one unit one
// point, text measured with the device's fonts. Pages for which `wanted`
// answers false are laid out (they count) but not drawn. Returns the page
// count.
int render(const Document& document, QPagedPaintDevice& device,
           const std::function<bool(int page)>& wanted = {});

// The document as PDF bytes (fonts embedded as subsets). Throws what laying
// out throws, or std::runtime_error when the writer fails.
QByteArray writePdf(const Document& document);

// writePdf on a worker thread; the UI loop stays free meanwhile.
QCoro::Task<QByteArray> writePdfInBackground(Document document);

// Draws the document straight onto the printer (vector output), the paper
// turned the way the document's pages are, printing only the pages of the
// printer's page ranges when it has any. The document is laid out for the
// printer's paper by the caller.
void print(const Document& document, QPrinter& printer);

}  // namespace pdf

#pragma once

#include "pdf/block.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace pdf {

// The fonts of a document: every text prints in `regular` or, when bold,
// in `bold`, at the theme's size and colour unless its style says otherwise.
struct Theme {
    QFont regular;
    QFont bold;
    double size = 12;
    QColor color = Qt::black;
};

// A font file that cannot be read or is no usable font.
class FontLoadError : public std::runtime_error {
public:
    explicit FontLoadError(const QString& file);
    QString file;
};

// Registers the two TrueType files with the application's fonts (a path or a
// resource ":/...") and returns the theme over them; throws FontLoadError.
// Safe to call from any thread.
Theme loadTheme(const QString& regularFile, const QString& boldFile);

// A paper size and the margins a print facility offers with it. Sizes in points.
struct PageFormat {
    QString name;        // "A4", "Letter", or the printer's name of the paper
    QSizeF size;
    QMarginsF margins;

    // The same format turned to landscape: width and height swapped when
    // the height is the larger.
    PageFormat landscape() const;

    static PageFormat a4();      // 2 cm margins
    static PageFormat letter();  // 1 inch margins
    bool operator==(const PageFormat&) const = default;
};

// The format a user in `locale`'s region expects: Letter in the United
// States, Canada and Mexico and when no region is set, A4 everywhere else.
PageFormat defaultPageFormat(const QLocale& locale = QLocale::system());

struct PageInfo {
    int number = 1;  // first page 1
    int count = 1;
};

// What to print: the page, the header and footer of every page and the body.
// The header and footer are made for each page once the page count is known
// (they may run on a worker thread: keep them free of widgets).
struct Document {
    QString title;       // the PDF's document information
    QString creator;
    QSizeF pageSize;     // points
    QMarginsF margins;
    Theme theme;
    std::function<Block(const PageInfo&)> header;  // on top of every page; may be empty
    std::function<Block(const PageInfo&)> footer;  // at the bottom of every page; may be empty
    std::vector<Block> body;
};

// The layout cannot be made (the header and footer fill the page).
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pdf

/*
 * Breaks a document into pages and draws them on a paged device, either a PDF held in memory or a
 * printer. writePdf and print prepare the device's paper first, since render measures text with
 * that device and draws from the paper's corner. render has Paginator place the content before it
 * opens the painter, so a document that cannot be laid out fails before anything is drawn. The
 * background variant runs writePdf on a pool thread and carries its bytes or its exception back to
 * the awaiting coroutine.
 */
#include "pdf/render.h"

#include "pdf/layout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QThreadPool>

#include <coroutine>
#include <deque>

namespace pdf {
namespace {

using detail::epsilon;
using detail::LaidPtr;

struct Placed {
    LaidPtr box;
    double y = 0;  // from the top of the body area
};

// header and footer are null when the document has none for this page; they then count as height 0
// and are not painted.
struct Page {
    LaidPtr header;
    LaidPtr footer;
    std::vector<Placed> body;
};

// Lays the body out once, in the constructor, and then deals the finished boxes out to pages. Only
// headers and footers are laid out again for another page count.
class Paginator {
public:
    Paginator(const Document& document, detail::Env& env) : doc_(document), env_(env) {
        width_ = doc_.pageSize.width() - doc_.margins.left() - doc_.margins.right();
        height_ = doc_.pageSize.height() - doc_.margins.top() - doc_.margins.bottom();
        if (width_ <= 0 || height_ <= 0) throw LayoutError("the page margins leave no room");
        body_.reserve(doc_.body.size());
        for (const auto& block : doc_.body)
            if (block) body_.push_back(block->layout(env_, width_));
    }

    // Pages whose header and footer know the page count: laid out with a
    // guessed count, and again while the true count changes their heights.
    std::vector<Page> pages() {
        // A one-page document is done after the first fill. With three pages, the first fill still
        // told the headers "1", so they are rebuilt with 3; if their heights stay the same, the
        // body placement stands, otherwise everything is filled again with 3. A new count can
        // change the heights again, hence the limit of four rounds.
        int guess = 1;
        std::vector<Page> pages;
        for (int attempt = 0; attempt < 4; ++attempt) {
            pages = fill(guess);
            const int count = int(pages.size());
            if (count == guess) break;
            bool same = true;
            for (int i = 0; i < count; ++i) {
                LaidPtr header = band(doc_.header, {i + 1, count});
                LaidPtr footer = band(doc_.footer, {i + 1, count});
                same = same && std::abs(heightOf(header) - heightOf(pages[i].header)) < epsilon &&
                       std::abs(heightOf(footer) - heightOf(pages[i].footer)) < epsilon;
                pages[i].header = std::move(header);
                pages[i].footer = std::move(footer);
            }
            if (same) break;
            guess = count;
        }
        return pages;
    }

private:
    static double heightOf(const LaidPtr& box) { return box ? box->height() : 0; }

    LaidPtr band(const std::function<Block(const PageInfo&)>& make, PageInfo info) const {
        if (!make) return {};
        Block block = make(info);
        return block ? block->layout(env_, width_) : LaidPtr{};
    }

    std::vector<Page> fill(int count) const {
        std::vector<Page> pages;
        // The queue is a copy, so body_ stays whole for the next fill.
        std::deque<LaidPtr> queue(body_.begin(), body_.end());
        // The body runs at least once, so a document with an empty body still gets one page with
        // its header and footer.
        do {
            Page page;
            const PageInfo info{int(pages.size()) + 1, count};
            page.header = band(doc_.header, info);
            page.footer = band(doc_.footer, info);
            const double room = height_ - heightOf(page.header) - heightOf(page.footer);
            // This also guarantees that a box at the top of a page has some height to be cut to,
            // which the progress of the loop rests on.
            if (room <= 1) throw LayoutError("the page header and footer leave no room for the body");
            double used = 0;
            bool atTop = true;
            while (!queue.empty()) {
                LaidPtr box = queue.front();
                const double left = room - used;
                if (box->height() <= left + epsilon) {
                    page.body.push_back({box, used});
                    used += box->height();
                    queue.pop_front();
                    atTop = false;
                    continue;
                }
                detail::Split split = box->split(left, atTop);
                // At the top of a page something must be placed, or the
                // flow would never end.
                const bool stuck = !split.head || (split.head->height() <= epsilon && split.tail &&
                                                   split.tail->height() >= box->height() - epsilon);
                // Cuts the box at the page's edge whatever it contains. A box 1000 high that
                // offers no head for a room of 700 becomes slices of 700 and 300, and the 300 goes
                // to the next page.
                if (atTop && stuck)
                    split = {detail::slice(box, 0, left), detail::slice(box, left, box->height() - left)};
                // The box is still at the front of the queue, so the next page meets it again,
                // this time with atTop true.
                if (!split.head) break;  // on to the next page
                page.body.push_back({split.head, used});
                used += split.head->height();
                atTop = false;
                queue.pop_front();
                if (split.tail) {
                    // The tail goes to the front to stay ahead of the blocks that follow it, and
                    // the page ends here even if some room is left. Without a tail the page goes
                    // on filling.
                    queue.push_front(split.tail);
                    break;
                }
            }
            pages.push_back(std::move(page));
        } while (!queue.empty());
        return pages;
    }

    const Document& doc_;
    detail::Env& env_;
    double width_ = 0;
    double height_ = 0;
    std::vector<LaidPtr> body_;
};

}  // namespace

int render(const Document& document, QPagedPaintDevice& device, const std::function<bool(int)>& wanted) {
    detail::Env env(document.theme, &device);
    const std::vector<Page> pages = Paginator(document, env).pages();

    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("cannot start drawing on the page");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    detail::Canvas canvas(painter, env.scale());

    const QMarginsF& m = document.margins;
    const double bodyTop = m.top();
    bool first = true;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (wanted && !wanted(int(i) + 1)) continue;
        // begin() has already opened the first page, so a new one is asked for only between drawn
        // pages. With pages 2 and 4 wanted out of 5, newPage() runs once, before page 4, and the
        // function still returns 5.
        if (!first && !device.newPage()) throw std::runtime_error("cannot start a new page");
        first = false;
        const Page& page = pages[i];
        double top = bodyTop;
        if (page.header) {
            page.header->paint(canvas, QPointF(m.left(), top));
            top += page.header->height();
        }
        for (const auto& placed : page.body) placed.box->paint(canvas, QPointF(m.left(), top + placed.y));
        if (page.footer) {
            // The footer stands on the bottom margin, however little of the page the body fills.
            const double y = document.pageSize.height() - m.bottom() - page.footer->height();
            page.footer->paint(canvas, QPointF(m.left(), y));
        }
    }
    if (!painter.end()) throw std::runtime_error("cannot finish the document");
    return int(pages.size());
}

QByteArray writePdf(const Document& document) {
    QByteArray bytes;
    {
        // The inner scope destroys the writer and then the buffer before bytes is returned; the
        // writer must go first because it writes into the buffer.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, the unit of the layout.
        writer.setResolution(72);
        writer.setTitle(document.title);
        writer.setCreator(document.creator);
        // ExactMatch keeps Qt from swapping the size for a standard one close to it. Portrait
        // leaves width and height as given, even for a wide page, and the margins are zero because
        // render adds the document's own.
        const QPageSize size(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF())))
            throw LayoutError("the page size is not usable");
        render(document, writer);
    }
    return bytes;
}

namespace {

// Runs writePdf on a pooled thread and resumes the awaiting coroutine on the
// application's (UI) thread.
class WriteInBackground {
public:
    explicit WriteInBackground(std::shared_ptr<const Document> document) : document_(std::move(document)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The job writes into this object, so the object must live until the coroutine resumes;
        // writePdfInBackground keeps it as a local in its suspended frame.
        QThreadPool::globalInstance()->start([this, waiting] {
            try {
                bytes_ = writePdf(*document_);
            } catch (...) {
                // An exception must not leave the pool's thread function, so it is kept and thrown
                // again in await_resume.
                error_ = std::current_exception();
            }
            // The result is stored before the resume is queued, so the UI thread reads bytes_ and
            // error_ only after the worker has finished with them.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); },
                                      Qt::QueuedConnection);
        });
    }
    QByteArray await_resume() {
        if (error_) std::rethrow_exception(error_);
        return std::move(bytes_);
    }

private:
    std::shared_ptr<const Document> document_;
    QByteArray bytes_;
    std::exception_ptr error_;
};

}  // namespace

// Takes the document by value, so the worker reads its own copy while the caller goes on.
QCoro::Task<QByteArray> writePdfInBackground(Document document) {
    WriteInBackground writing(std::make_shared<const Document>(std::move(document)));
    co_return co_await writing;
}

void print(const Document& document, QPrinter& printer) {
    // The paper turned the way the document was laid out (a landscape work
    // log on paper the dialog left in portrait).
    const QRectF paper = printer.pageLayout().fullRectPoints();
    const bool landscape = document.pageSize.width() > document.pageSize.height();
    // A document of 842 by 595 on paper of 595 by 842 turns the paper to landscape. A square
    // counts as portrait on both sides of the comparison.
    if (landscape != (paper.width() > paper.height()))
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Puts the origin at the paper's corner instead of the printable area's; otherwise the
    // printer's margins would be added to the document's.
    printer.setFullPage(true);
    // Page ranges count from 1, as the numbers render passes to wanted do.
    const QPageRanges ranges = printer.pageRanges();
    if (ranges.isEmpty())
        render(document, printer);
    else
        render(document, printer, [&ranges](int page) { return ranges.contains(page); });
}

}  // namespace pdf

// Spacers, rules, bars, images, padding, columns and rows.

#include "pdf/layout.h"

#include <algorithm>

namespace pdf::detail {
namespace {

// ------------------------------------------------------------------ spacer

class SpacerNode final : public Node {
public:
    // A negative height counts as 0, so a spacer cannot pull the blocks after it upwards.
    explicit SpacerNode(double height) : height_(std::max(0.0, height)) {}
    double naturalWidth(Env&) const override { return 0; }
    // Space at a page break is not carried over to the next page.
    LaidPtr layout(Env&, double width) const override { return empty(width, height_); }

private:
    double height_;
};

// ------------------------------------------------------------------ rule, bar

class RuleLaid final : public Laid {
public:
    RuleLaid(double width, double height, double thickness, QColor color)
        : Laid(width, height), thickness_(thickness), color_(color) {}
    void paint(Canvas& canvas, QPointF at) const override {
        // A line as thick as the block, which is how bar() makes one, fills the whole rectangle. A
        // thinner one is centred: height 10 and thickness 2 painted at y = 100 cover 104 to 106.
        if (thickness_ >= height_ - epsilon) {
            canvas.fill(QRectF(at, QSizeF(width_, height_)), color_);
        } else {
            const double y = at.y() + height_ / 2;
            canvas.fill(QRectF(at.x(), y - thickness_ / 2, width_, thickness_), color_);
        }
    }

private:
    double thickness_;
    QColor color_;
};

class RuleNode final : public Node {
public:
    RuleNode(double height, double thickness, QColor color)
        : height_(std::max(0.0, height)), thickness_(std::clamp(thickness, 0.0, height_)), color_(color) {}
    // A rule takes whatever width it is given and asks for none, so it never widens a column or a
    // content-sized slot.
    double naturalWidth(Env&) const override { return 0; }
    LaidPtr layout(Env&, double width) const override {
        return std::make_shared<RuleLaid>(width, height_, thickness_, color_);
    }

private:
    // Must stay declared before thickness_, whose initialiser clamps against it. Being at least 0,
    // it also keeps the clamp's bounds in order.
    double height_;
    double thickness_;
    QColor color_;
};

// ------------------------------------------------------------------ image

class ImageLaid final : public Laid {
public:
    ImageLaid(double width, double height, QImage image, QRectF target)
        : Laid(width, height), image_(std::move(image)), target_(target) {}
    void paint(Canvas& canvas, QPointF at) const override {
        // layout() leaves the target empty for a null image or a box without area; the block then
        // still takes up its height.
        if (image_.isNull() || target_.isEmpty()) return;
        canvas.painter().setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is relative to the block's top left corner, so it is moved by `at` before it
        // is mapped.
        canvas.painter().drawImage(canvas.map(target_.translated(at)), image_);
    }

private:
    QImage image_;
    QRectF target_;
};

class ImageNode final : public Node {
public:
    ImageNode(QImage image, QSizeF box, Align align)
        : image_(std::move(image)), box_(box.expandedTo(QSizeF(0, 0))), align_(align) {}
    // The box counts, not the image, so a null image reserves the same width.
    double naturalWidth(Env&) const override { return box_.width(); }
    LaidPtr layout(Env&, double width) const override {
        // A narrow slot shrinks the box in width only; the block keeps the box's full height.
        const double boxWidth = std::min(box_.width(), std::max(0.0, width));
        QRectF target;
        if (!image_.isNull() && boxWidth > 0 && box_.height() > 0) {
            // The smaller ratio makes both sides fit. A 400 × 200 image in a 100 × 100 box gets
            // min(0.25, 0.5) = 0.25 and is drawn 100 × 50, with 25 points free above and below.
            const double scale = std::min(boxWidth / image_.width(), box_.height() / image_.height());
            const QSizeF size(image_.width() * scale, image_.height() * scale);
            // The box is placed within the given width: a box 100 wide in a width of 300 starts at
            // 0, 100 or 200. The image is then centred inside that box.
            const double boxLeft = align_ == Align::left ? 0
                                   : align_ == Align::center ? (width - boxWidth) / 2
                                                             : width - boxWidth;
            target = QRectF(QPointF(boxLeft + (boxWidth - size.width()) / 2, (box_.height() - size.height()) / 2),
                            size);
        }
        return std::make_shared<ImageLaid>(width, box_.height(), image_, target);
    }

private:
    QImage image_;
    QSizeF box_;
    Align align_;
};

// ------------------------------------------------------------------ padding

class PaddedLaid final : public Laid {
public:
    // The base class is initialised first, so the child's height is read before the pointer is
    // moved into child_.
    PaddedLaid(LaidPtr child, double width, double top, double bottom, double left)
        : Laid(width, top + child->height() + bottom), child_(std::move(child)), top_(top), bottom_(bottom),
          left_(left) {}
    void paint(Canvas& canvas, QPointF at) const override { child_->paint(canvas, at + QPointF(left_, top_)); }
    // Splits the child in the room left below the top padding and wraps both pieces again. The top
    // padding stays with the first piece and the bottom padding goes with the last. With 10 above
    // and below a child of 100 and a room of 60, the child is split at 50; a cut exactly there
    // gives two pieces of 60.
    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        const double childRoom = room - top_;
        // With no room below the top padding, or when the child gives no head, the base class
        // decides for the padded block as a whole.
        if (childRoom <= epsilon) return Laid::split(room, atTop);
        Split inner = child_->split(childRoom, atTop);
        if (!inner.head) return Laid::split(room, atTop);
        Split out;
        out.head = std::make_shared<PaddedLaid>(inner.head, width_, top_, inner.tail ? 0 : bottom_, left_);
        if (inner.tail) out.tail = std::make_shared<PaddedLaid>(inner.tail, width_, 0, bottom_, left_);
        return out;
    }

private:
    LaidPtr child_;
    double top_;
    double bottom_;
    double left_;
};

class PaddedNode final : public Node {
public:
    PaddedNode(Block child, QMarginsF padding) : child_(std::move(child)), padding_(padding) {}
    double naturalWidth(Env& env) const override {
        return child_->naturalWidth(env) + padding_.left() + padding_.right();
    }
    LaidPtr layout(Env& env, double width) const override {
        // Padding wider than the slot leaves the child a width of 0, never a negative one.
        const double inner = std::max(0.0, width - padding_.left() - padding_.right());
        return std::make_shared<PaddedLaid>(child_->layout(env, inner), width, padding_.top(), padding_.bottom(),
                                            padding_.left());
    }

private:
    Block child_;
    QMarginsF padding_;
};

// ------------------------------------------------------------------ column

double sumHeights(const std::vector<LaidPtr>& children) {
    double h = 0;
    for (const auto& c : children) h += c->height();
    return h;
}

class ColumnLaid final : public Laid {
public:
    // The heights are summed for the base class before the vector is moved into children_.
    ColumnLaid(double width, std::vector<LaidPtr> children)
        : Laid(width, sumHeights(children)), children_(std::move(children)) {}

    void paint(Canvas& canvas, QPointF at) const override {
        double y = at.y();
        for (const auto& c : children_) {
            c->paint(canvas, QPointF(at.x(), y));
            y += c->height();
        }
    }

    // Children that fit stay in the head, the first that does not is split, and all after it go to
    // the tail, even if they would fit, to keep the order. With heights 30, 50 and 20 and a room
    // of 60, the second child is asked to split at 30; if it gives no head, the tail holds 50 and
    // 20.
    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        double used = 0;
        for (size_t i = 0; i < children_.size(); ++i) {
            const auto& child = children_[i];
            if (used + child->height() <= room + epsilon) {
                used += child->height();
                continue;
            }
            // Only the first child can be at the top of the page. A later one is told it is not,
            // so a row there moves on whole instead of being cut.
            Split inner = child->split(room - used, atTop && i == 0);
            // Only pointers are copied: both pieces share the laid-out children and this column
            // stays unchanged.
            std::vector<LaidPtr> head(children_.begin(), children_.begin() + long(i));
            std::vector<LaidPtr> tail;
            if (inner.head) head.push_back(inner.head);
            if (inner.tail) tail.push_back(inner.tail);
            tail.insert(tail.end(), children_.begin() + long(i) + 1, children_.end());
            // Nothing fits here, so the caller gets no head and the whole column as the rest.
            if (head.empty()) return {{}, self()};
            return {std::make_shared<ColumnLaid>(width_, std::move(head)),
                    tail.empty() ? LaidPtr{} : std::make_shared<ColumnLaid>(width_, std::move(tail))};
        }
        return {self(), {}};
    }

private:
    std::vector<LaidPtr> children_;
};

class ColumnNode final : public Node {
public:
    explicit ColumnNode(std::vector<Block> children) : children_(std::move(children)) {
        // Null blocks are dropped here, so that measuring and layout can use each child without a
        // check.
        std::erase(children_, nullptr);
    }
    double naturalWidth(Env& env) const override {
        double w = 0;
        // Stacked children share one width, so the widest decides.
        for (const auto& c : children_) w = std::max(w, c->naturalWidth(env));
        return w;
    }
    LaidPtr layout(Env& env, double width) const override {
        std::vector<LaidPtr> laid;
        laid.reserve(children_.size());
        for (const auto& c : children_) laid.push_back(c->layout(env, width));
        return std::make_shared<ColumnLaid>(width, std::move(laid));
    }

private:
    std::vector<Block> children_;
};

// ------------------------------------------------------------------ row

struct Placed {
    LaidPtr box;
    // Distance from the row's left edge; splitting carries it over unchanged, so the pieces stay
    // in their slots.
    double x = 0;
};

class RowLaid final : public Laid {
public:
    RowLaid(double width, std::vector<Placed> children, VAlign align)
        : Laid(width, tallest(children)), children_(std::move(children)), align_(align) {}

    void paint(Canvas& canvas, QPointF at) const override {
        for (const auto& c : children_) {
            // The row is as tall as its tallest child, so this is never negative. A child of 10 in
            // a row of 40 is moved down by 15 when centred and by 30 at the bottom.
            const double free = height_ - c.box->height();
            const double dy = align_ == VAlign::top ? 0 : align_ == VAlign::center ? free / 2 : free;
            c.box->paint(canvas, at + QPointF(c.x, dy));
        }
    }

    // A row moves to the next page whole; only one taller than a page is
    // divided there, every child at the same height.
    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        // Away from the top of a page the row is passed on whole. At the top another page would
        // not help, so it is cut below, unless there is no room at all.
        if (!atTop || room <= epsilon) return {{}, self()};
        std::vector<Placed> head;
        std::vector<Placed> tail;
        for (const auto& c : children_) {
            if (c.box->height() <= room + epsilon) {
                head.push_back(c);
                // A child that is finished leaves a box without height, which adds nothing to the
                // rest of the row.
                tail.push_back({empty(c.box->width(), 0), c.x});
                continue;
            }
            // The row is at the top of the page here, so its children are too.
            Split inner = c.box->split(room, true);
            // A child that gives no head is cut at the page's edge instead: one of 100 in a room
            // of 70 becomes slices of 70 and 30. Without this the row could never get past the
            // page.
            if (!inner.head) inner = {slice(c.box, 0, room), slice(c.box, room, c.box->height() - room)};
            head.push_back({inner.head, c.x});
            tail.push_back({inner.tail ? inner.tail : empty(c.box->width(), 0), c.x});
        }
        // Both pieces align to the top whatever the row used. Centred or bottom alignment would
        // push shorter pieces down, away from the top of the page on which they continue.
        return {std::make_shared<RowLaid>(width_, std::move(head), VAlign::top),
                std::make_shared<RowLaid>(width_, std::move(tail), VAlign::top)};
    }

private:
    // Static and given the list, because it runs for the base class before children_ is set.
    static double tallest(const std::vector<Placed>& children) {
        double h = 0;
        for (const auto& c : children) h = std::max(h, c.box->height());
        return h;
    }

    std::vector<Placed> children_;
    VAlign align_;
};

class RowNode final : public Node {
public:
    // Unlike a column, a row replaces a null block with an empty spacer, because the slot must
    // keep its width and its neighbours their places.
    RowNode(std::vector<RowItem> children, VAlign align) : children_(std::move(children)), align_(align) {
        for (auto& c : children_)
            if (!c.block) c.block = spacer(0);
    }

    double naturalWidth(Env& env) const override {
        double w = 0;
        // A fixed child counts with its points. A flexible one counts with its content's width,
        // since its value is a number of parts, not a length.
        for (const auto& c : children_)
            w += c.width.kind == Width::Kind::fixed ? c.width.value : c.block->naturalWidth(env);
        return w;
    }

    LaidPtr layout(Env& env, double width) const override {
        std::vector<Width> widths;
        std::vector<double> natural(children_.size(), 0.0);
        for (size_t i = 0; i < children_.size(); ++i) {
            widths.push_back(children_[i].width);
            // Only content-sized children are measured; the entries of the others stay 0, which
            // keeps the list in step with widths.
            if (children_[i].width.kind == Width::Kind::content) natural[i] = children_[i].block->naturalWidth(env);
        }
        // The last argument caps content-sized children beside flexible ones: in a row of 300 with
        // 100 fixed, they get at most 100 together.
        const auto w = distributeWidths(widths, natural, width, 0.5);
        std::vector<Placed> placed;
        double x = 0;
        for (size_t i = 0; i < children_.size(); ++i) {
            placed.push_back({children_[i].block->layout(env, w[i]), x});
            // Slots follow each other without gaps; space between them has to be a child or
            // padding.
            x += w[i];
        }
        return std::make_shared<RowLaid>(width, std::move(placed), align_);
    }

private:
    std::vector<RowItem> children_;
    VAlign align_;
};

}  // namespace
}  // namespace pdf::detail

namespace pdf {

Block spacer(double height) { return std::make_shared<detail::SpacerNode>(height); }

Block rule(double height, double thickness, QColor color) {
    return std::make_shared<detail::RuleNode>(height, thickness, color);
}

Block bar(double height, QColor color) { return std::make_shared<detail::RuleNode>(height, height, color); }

Block image(QImage image, QSizeF box, Align align) {
    return std::make_shared<detail::ImageNode>(std::move(image), box, align);
}

Block padded(Block block, QMarginsF padding) {
    // A null block becomes an empty spacer, since PaddedNode uses its child unchecked; the padding
    // still takes its space.
    return std::make_shared<detail::PaddedNode>(block ? std::move(block) : spacer(0), padding);
}

Block column(std::vector<Block> children) { return std::make_shared<detail::ColumnNode>(std::move(children)); }

Block row(std::vector<RowItem> children, VAlign align) {
    return std::make_shared<detail::RowNode>(std::move(children), align);
}

}  // namespace pdf

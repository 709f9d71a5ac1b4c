/*
 * Switches between a loading, a data and an error page held in one stacked layout. Every switch
 * goes through switchTo(), which lays a picture of the old page over the new one and lets it fade.
 * The view starts on the loading page, and the error page is made at the first error.
 */
#include "core/widgets/async_value_widget.h"

#include "ui/progress.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPixmap>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A picture of the page that was shown, fading out over the new one.
class FadeOut final : public QWidget {
public:
    // Starts its own animation and deletes itself when that ends, so the creator keeps no pointer
    // to it.
    FadeOut(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName(QStringLiteral("asyncValueFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* anim = new QVariantAnimation(this);
        anim->setDuration(180);
        anim->setStartValue(1.0);
        anim->setEndValue(0.0);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toReal();
            update();
        });
        connect(anim, &QVariantAnimation::finished, this, &QObject::deleteLater);
        anim->start();
        // A child made after its parent became visible stays hidden until shown explicitly.
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    qreal opacity_ = 1;
};

}  // namespace

// A null dataView is replaced by an empty widget, so the stack has a data page either way.
AsyncValueView::AsyncValueView(state::ProviderContainer& container, QWidget* dataView, std::function<void()> onRetry,
                               QWidget* parent)
    : QWidget(parent), container_(container), onRetry_(std::move(onRetry)), data_(dataView ? dataView : new QWidget()) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    loading_ = new QWidget(this);
    auto* centre = new QVBoxLayout(loading_);
    spinner_ = new ui::CircularProgress(26, 2.5, loading_);
    centre->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    stack_->addWidget(data_);
    stack_->setCurrentWidget(loading_);
}

void AsyncValueView::showData() { switchTo(Shown::data, data_); }

void AsyncValueView::showError(std::exception_ptr error) {
    // Later errors reuse the page; if it is already showing, its content changes without a fade.
    if (!error_) {
        error_ = new ErrorView(container_, error, onRetry_, this);
        stack_->addWidget(error_);
    } else {
        error_->setError(error);
    }
    switchTo(Shown::error, error_);
}

void AsyncValueView::showLoading() { switchTo(Shown::loading, loading_); }

void AsyncValueView::switchTo(Shown shown, QWidget* page) {
    if (shown_ == shown && stack_->currentWidget() == page) return;
    // The picture must be taken before the page changes. A hidden or empty view has nothing to
    // fade from.
    if (isVisible() && width() > 0 && height() > 0) new FadeOut(grab(), this);
    shown_ = shown;
    stack_->setCurrentWidget(page);
    // The fades are siblings of the pages, outside the stack, so they are raised again to stay
    // above the page just made current.
    for (auto* fade : findChildren<QWidget*>(QStringLiteral("asyncValueFade"), Qt::FindDirectChildrenOnly))
        fade->raise();
}

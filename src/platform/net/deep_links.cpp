/*
 * Picks URLs of one scheme out of the application object's file-open events and feeds them to a
 * broadcast stream. While nobody listens they wait in pending_; the next listener to start the
 * stream empties it, and a cancel makes links wait again.
 */
#include "net/deep_links.h"

#include <QCoreApplication>
#include <QFileOpenEvent>

#include <utility>

namespace net {

ApplicationDeepLinks::ApplicationDeepLinks(QString scheme)
    : scheme_(std::move(scheme).toLower()),
      controller_(async::StreamOptions{.broadcast = true,
                                       .onListen =
                                           [this] {
                                               listened_ = true;
                                               // pending_ is emptied before the first add, so no
                                               // link can be handed out twice.
                                               const QList<QUrl> kept = std::exchange(pending_, {});
                                               for (const QUrl& url : kept) controller_.add(url);
                                           },
                                       .onCancel = [this] { listened_ = false; }}) {
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationDeepLinks::~ApplicationDeepLinks() { controller_.close(); }

bool ApplicationDeepLinks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        // Schemes compare without regard to case; QUrl keeps them in lower case.
        if (url.isValid() && url.scheme() == scheme_) {
            if (listened_) {
                controller_.add(url);
            } else {
                // With five links kept, a sixth pushes out the oldest.
                if (pending_.size() >= kMaxPending) pending_.removeFirst();
                pending_.append(url);
            }
            // Returning true ends the event here; the application object does not get it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace net

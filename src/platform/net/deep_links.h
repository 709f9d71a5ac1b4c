#pragma once

#include "async/stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Incoming links of the app's own URL scheme. The system opens the app with
// such a link (the bundle declares the scheme); Qt hands it to the
// application object as a file-open event carrying the URL.
namespace net {

class DeepLinks {
public:
    virtual ~DeepLinks() = default;
    // The links in the order they arrive (broadcast, delivered in a later
    // turn of the event loop).
    virtual async::Stream<QUrl> links() const = 0;
    // Forgets the links kept for a later listener (the account they came
    // for has gone).
    virtual void dropPending() = 0;
};

// Receives the links of `scheme` from the application's file-open events
// while it exists. Other URLs and files are left to whoever else handles
// them. Links that arrive while nobody listens (the link that started the
// app comes before any screen) are kept for the next first listener: the
// newest kMaxPending of them, so that links sent while nothing takes them
// cannot pile up. Needs a QCoreApplication.
class ApplicationDeepLinks final : public QObject, public DeepLinks {
public:
    static constexpr qsizetype kMaxPending = 5;

    explicit ApplicationDeepLinks(QString scheme);
    ~ApplicationDeepLinks() override;

    async::Stream<QUrl> links() const override { return controller_.stream(); }
    void dropPending() override { pending_.clear(); }
    QString scheme() const { return scheme_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString scheme_;
    QList<QUrl> pending_;
    bool listened_ = false;
    async::StreamController<QUrl> controller_;
};

}  // namespace net

#pragma once

#include <QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace backend {

// A one-time event that any number of coroutines can wait for: waiting
// after it happened returns at once.
class Completion : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    void complete() {
        if (done_) return;
        done_ = true;
        Q_EMIT completed();
    }
    QCoro::Task<void> wait() {
        if (!done_) co_await qCoro(this, &Completion::completed);
    }

Q_SIGNALS:
    void completed();

private:
    bool done_ = false;
};

}  // namespace backend

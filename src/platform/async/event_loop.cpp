#include "async/event_loop.h"

#include "log/developer_log.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace async {

void post(std::function<void()> fn) {
    QObject* target = QCoreApplication::instance();
    Q_ASSERT_X(target, "async::post", "needs a QCoreApplication");
    QMetaObject::invokeMethod(
        target,
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
                // Nothing may escape into the event loop: that would end the process.
                devlog::write(QStringLiteral("posted call failed"), QStringLiteral("async"),
                              std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

}  // namespace async

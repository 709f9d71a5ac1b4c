/*
 * Swaps in a log sink that appends to a list and restores the replaced one on destruction; nested
 * captures must end in reverse order.
 */
#pragma once

#include "log/developer_log.h"

#include <QList>

namespace testing_support {

// Collects developer-log entries while alive.
class LogCapture {
public:
    LogCapture() {
        previous_ = devlog::setSink([this](const devlog::Entry& e) { entries.append(e); });
    }
    ~LogCapture() { devlog::setSink(std::move(previous_)); }
    QList<devlog::Entry> entries;

private:
    devlog::Sink previous_;
};

}  // namespace testing_support

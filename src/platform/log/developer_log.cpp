/*
 * Turns a message, a log name and an optional exception into one Entry and passes it to the sink
 * set with setSink(), or to Qt's info log while that sink is empty.
 */
#include "log/developer_log.h"

#include <QDebug>

namespace devlog {
namespace {

Sink& currentSink() {
    static Sink sink;
    return sink;
}

void defaultSink(const Entry& e) {
    if (e.error.isEmpty())
        qInfo().noquote() << QStringLiteral("[%1] %2").arg(e.name, e.message);
    else
        qInfo().noquote() << QStringLiteral("[%1] %2: %3").arg(e.name, e.message, e.error);
}

}  // namespace

QString describe(std::exception_ptr error) {
    if (!error) return {};
    // Rethrowing gives access to the exception's type; a thrown QString is returned as it stands.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void write(const QString& message, const QString& name, std::exception_ptr error) {
    Entry e{name, message, describe(error)};
    if (auto& sink = currentSink())
        sink(e);
    else
        defaultSink(e);
}

Sink setSink(Sink sink) {
    // Moving leaves the stored function in an unspecified state, so the next line must assign it.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace devlog

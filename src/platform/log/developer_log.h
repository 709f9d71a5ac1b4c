#pragma once

#include <QString>

#include <exception>
#include <functional>

// The developer log: short messages for developers, each under a log name
// (an area such as "entries" or the state container's name). Never user data
// beyond ids, and never request bodies, passwords, tokens or codes.
namespace devlog {

struct Entry {
    QString name;     // log name (area)
    QString message;  // e.g. "protocol mail failed"
    QString error;    // description of the attached error, empty when none
};

using Sink = std::function<void(const Entry&)>;

// Writes one entry. The error, when given, is described with describe().
void write(const QString& message, const QString& name, std::exception_ptr error = nullptr);

// A readable description of any exception ("what()" for std::exception).
QString describe(std::exception_ptr error);

// Replaces where entries go (tests capture them); returns the previous sink.
// An empty sink restores the default, which writes through Qt's message log.
Sink setSink(Sink sink);

}  // namespace devlog

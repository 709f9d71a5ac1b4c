#pragma once

#include <QString>

namespace backend {

// The client of the hosted service: one per process, made at start-up when
// the backend is configured.
class SupabaseClient {
public:
    SupabaseClient(QString url, QString publishableKey) : url_(std::move(url)), key_(std::move(publishableKey)) {}
    const QString& url() const { return url_; }
    const QString& publishableKey() const { return key_; }

private:
    QString url_;
    QString key_;
};

}  // namespace backend

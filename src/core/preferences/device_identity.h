#pragma once

#include <QString>

// The name under which this machine signs the records it creates while
// nobody is signed in.
struct DeviceIdentity {
    QString name;

    bool operator==(const DeviceIdentity&) const = default;
};

#pragma once

#include "platform/network/NetworkPath.h"

#include <QObject>

namespace ostrane {

/// Watches the machine's network path. After start() it reports the current path once and
/// again on every change, on the main thread, until cancel().
class NetworkPathMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void pathChanged(const ostrane::NetworkPath &path);
};

} // namespace ostrane

#pragma once

#include "shell/sources/ParkedCallsSource.h"

#include <QMetaObject>
#include <QPointer>

namespace ostrane {

class MacTenantLive;
class ParkedCallsStore;

/// The strip's view of the parked calls: the rows of the tenant live hub's current store,
/// followed across every start of the hub (each start makes a new store). Main thread.
class ParkedCallsFeed : public ParkedCallsSource
{
    Q_OBJECT

public:
    explicit ParkedCallsFeed(MacTenantLive *hub, QObject *parent = nullptr);
    ~ParkedCallsFeed() override;

    QList<ParkedCall> rows() const override;
    void refreshNow() override;

private:
    void follow();

    QPointer<MacTenantLive> m_hub;
    QMetaObject::Connection m_rowsWatch;
};

} // namespace ostrane

#pragma once

#include "coordinator/MacCallCoordinator.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// The rows of the floating call card: one per held call, oldest hold first, then the shown
/// call. Works out what each row says once a second and whenever the coordinator changes; the
/// buttons start one coordinator operation each. Main thread.
class CallCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The ids of the rows, held calls first; changes only when a row comes or goes, so a row
    /// keeps its view state while its words tick.
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)
    /// Counts the changes of what the rows say; row() depends on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit CallCardState(QObject *parent = nullptr);
    ~CallCardState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    /// Tests read the time from their own clock.
    void setClock(Clock clock);

    QStringList ids() const { return m_ids; }
    int revision() const { return m_revision; }
    /// What the row of the call says: `id`, `title`, `status`, `inRoom`, `held`, `controls`,
    /// `swapTitle`, `canSwap`, `muted`, `canMute`, `holdTitle`, `canHold`; every key with an
    /// empty value for a call that has no row.
    Q_INVOKABLE QVariantMap row(const QString &callId) const;

    /// Swap, Back or Resume on a held row: sets the current call aside and resumes this one.
    Q_INVOKABLE void swap(const QString &callId);
    /// Hold or Away: a task of the application whose result nobody reads.
    Q_INVOKABLE void hold(const QString &callId);
    /// Mute or Unmute: the opposite of what the row shows.
    Q_INVOKABLE void toggleMute(const QString &callId);

Q_SIGNALS:
    void coordinatorChanged();
    void changed();
    void idsChanged();

private:
    void read();

    QPointer<MacCallCoordinator> m_coordinator;
    Clock m_clock;
    QTimer m_tick;
    QStringList m_ids;
    QHash<QString, QVariantMap> m_rows;
    int m_revision = 0;
};

} // namespace ostrane

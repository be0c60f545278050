#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "phone/card/CallCardRowsModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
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
    /// The rows, held calls first; a row keeps its view state while its words tick.
    Q_PROPERTY(ostrane::CallCardRowsModel *rows READ rows CONSTANT)

public:
    using Clock = std::function<QDateTime()>;

    explicit CallCardState(QObject *parent = nullptr);
    ~CallCardState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    /// Tests read the time from their own clock.
    void setClock(Clock clock);

    CallCardRowsModel *rows() { return &m_rows; }

    /// Swap, Back or Resume on a held row: sets the current call aside and resumes this one.
    Q_INVOKABLE void swap(const QString &callId);
    /// Hold or Away: a task of the application whose result nobody reads.
    Q_INVOKABLE void hold(const QString &callId);
    /// Mute or Unmute: the opposite of what the row shows.
    Q_INVOKABLE void toggleMute(const QString &callId);

Q_SIGNALS:
    void coordinatorChanged();

private:
    void read();

    QPointer<MacCallCoordinator> m_coordinator;
    Clock m_clock;
    QTimer m_tick;
    CallCardRowsModel m_rows;
};

} // namespace ostrane

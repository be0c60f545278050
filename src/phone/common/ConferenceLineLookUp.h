#pragma once

#include "calling/conference/ConferenceLine.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The user's own conference line (GET me/conference), looked up once, as soon as there is a
/// session, for the view of a call that shows it: the call bar's controls (the company rooms to
/// start a conference in) and the call screen's side (how others join). Every failure reads as
/// no line; nothing asks again. Main thread.
class ConferenceLineLookUp : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)

public:
    explicit ConferenceLineLookUp(QObject *parent = nullptr);
    ~ConferenceLineLookUp() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);

    /// The line once the answer has come; none before, when the user has none or on a failure.
    const std::optional<ConferenceLine> &line() const { return m_line; }

Q_SIGNALS:
    void sessionChanged();
    void lineChanged();

private:
    QCoro::Task<> lookUp();

    QPointer<QuorvelSession> m_session;
    bool m_asked = false;
    std::optional<ConferenceLine> m_line;
};

} // namespace ostrane

#pragma once

#include "foundation/session/QuorvelSession.h"
#include "settings/ai/AIPermissionSheetState.h"
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

class AIPermissionPrompt;

/// The presenter of the session's AI questions, around the window's whole content: while on
/// screen it is registered with the session's prompt, and while it is the last one registered it
/// offers the pending question as a sheet, but only a question raised by the session as it is
/// now. A new sheet (with fresh state) for each question. Main thread.
class AIPermissionPresenterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    /// Whether the presenter's view is on screen; the view binds it. (QML reads a name that
    /// starts with "on" and a capital as a signal handler, hence not "onScreen" there.)
    Q_PROPERTY(bool displayed READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    /// The sheet of the question on screen; null when this presenter shows none.
    Q_PROPERTY(ostrane::AIPermissionSheetState *sheet READ sheet NOTIFY sheetChanged)

public:
    explicit AIPermissionPresenterState(QObject *parent = nullptr);
    ~AIPermissionPresenterState() override;

    /// This presenter's identity among the prompt's presenters, made once.
    QUuid id() const { return m_id; }
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    AIPermissionSheetState *sheet() const { return m_sheet; }

Q_SIGNALS:
    void sessionChanged();
    void onScreenChanged();
    void sheetChanged();

private:
    void updateRegistration();
    void updateSheet();
    void setSheet(AIPermissionSheetState *sheet, QUuid ask);

    const QUuid m_id = QUuid::createUuid();
    QPointer<QuorvelSession> m_session;
    QPointer<AIPermissionPrompt> m_registeredWith;
    bool m_onScreen = false;
    QPointer<AIPermissionSheetState> m_sheet;
    QUuid m_sheetAsk;
};

} // namespace ostrane

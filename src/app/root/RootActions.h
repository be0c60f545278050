#pragma once

#include "foundation/api/AppUpdate.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/update/Updates.h"
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// What the root view's buttons do: stop the restore, leave the finish-on-the-web step, sign out
/// from the account notice, update, postpone the update offer, open a web page. Held by the window environment.
/// Main thread.
class ContactsStore;

class RootActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window environment")
    /// Whether "Update" has something to do: the application's updater can check now, or the
    /// server's verdict carries a link.
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY canUpdateChanged)

public:
    /// Opens a web address in the person's browser; tests record it instead.
    using UrlOpener = std::function<void(const QUrl &)>;

    /// contacts: their removals still inside the undo window go out before signing out; may be
    /// none.
    /// updates: the application's own updater; none when the build names no update feed.
    RootActions(QuorvelSession *session, AppUpdate *appUpdate, ContactsStore *contacts = nullptr,
                Updates *updates = nullptr, QObject *parent = nullptr);

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    bool canUpdate() const;

    /// "Sign out" on the finish-on-the-web gate: forgets the step, sends nothing.
    Q_INVOKABLE void leaveFinishOnWeb();
    /// "Sign out" on the account notice: signs out in the background; a failure shows nothing.
    Q_INVOKABLE void signOut();
    /// "Update": the updater's own check when it can run one now, else the verdict's link.
    Q_INVOKABLE void update();
    /// "Later": hides the update offer for the rest of the run.
    Q_INVOKABLE void later();
    /// "Cancel" on the start-up screen: stops restoring the saved session, on to sign-in.
    Q_INVOKABLE void cancelRestore();
    /// Opens an https page; any other address is ignored.
    Q_INVOKABLE void openExternally(const QUrl &url);

Q_SIGNALS:
    void canUpdateChanged();

private:
    QPointer<QuorvelSession> m_session;
    QPointer<AppUpdate> m_appUpdate;
    QPointer<ContactsStore> m_contacts;
    QPointer<Updates> m_updates;
    UrlOpener m_openUrl;
};

} // namespace ostrane

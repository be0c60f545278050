#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "ownline/store/OwnLineStore.h"
#include "settings/index/SettingsIndexModel.h"
#include "settings/sections/SettingRowsModel.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The Settings page's state: what the index lists and finds, which content shows (the load's
/// error, the loading note or the groups), the rows of each own-line group, and which sheet or
/// confirmation is up. The rows keep no copy of the settings: they are worked out from the
/// store at each change, and every control sends its change through the store. Main thread.
class SettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::OwnLineStore *store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
    /// The web administration site's domain, for the link to its numbers page.
    Q_PROPERTY(QString linkDomain READ linkDomain WRITE setLinkDomain NOTIFY inputsChanged)

    /// The index's search text, as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// The title of the index entry chosen last; never cleared.
    Q_PROPERTY(QString chosen READ chosen WRITE setChosen NOTIFY chosenChanged)
    Q_PROPERTY(ostrane::SettingsIndexModel *index READ index CONSTANT)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY queryChanged)

    /// The failed load's text; while set, it replaces the line's groups.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    /// No line read yet: "Loading your settings…".
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY contentChanged)
    Q_PROPERTY(bool showsGroups READ showsGroups NOTIFY contentChanged)
    Q_PROPERTY(bool showsConference READ showsConference NOTIFY contentChanged)
    Q_PROPERTY(bool showsScreening READ showsScreening NOTIFY contentChanged)
    /// The signed-in user at the index's foot: name and company; no foot when nobody is.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY contentChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY contentChanged)
    Q_PROPERTY(QString companyName READ companyName NOTIFY contentChanged)

    Q_PROPERTY(ostrane::SettingRowsModel *yourLine READ yourLine CONSTANT)
    Q_PROPERTY(ostrane::SettingRowsModel *callsToYou READ callsToYou CONSTANT)
    Q_PROPERTY(ostrane::SettingRowsModel *voicemail READ voicemail CONSTANT)
    Q_PROPERTY(ostrane::SettingRowsModel *conference READ conference CONSTANT)
    Q_PROPERTY(ostrane::SettingRowsModel *blocked READ blocked CONSTANT)
    Q_PROPERTY(ostrane::SettingRowsModel *screening READ screening CONSTANT)

    /// The rule whose forwarding sheet is up ("always", "no_answer", "busy", "offline"); empty
    /// when none.
    Q_PROPERTY(QString editingForward READ editingForward WRITE setEditingForward NOTIFY sheetsChanged)
    Q_PROPERTY(bool changingPIN READ changingPIN WRITE setChangingPIN NOTIFY sheetsChanged)
    Q_PROPERTY(bool editingEmail READ editingEmail WRITE setEditingEmail NOTIFY sheetsChanged)
    Q_PROPERTY(bool blocking READ blocking WRITE setBlocking NOTIFY sheetsChanged)
    Q_PROPERTY(bool resettingPINs READ resettingPINs WRITE setResettingPINs NOTIFY sheetsChanged)

public:
    explicit SettingsPageState(QObject *parent = nullptr);

    OwnLineStore *store() const { return m_store; }
    void setStore(OwnLineStore *store);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    QString linkDomain() const { return m_linkDomain; }
    void setLinkDomain(const QString &linkDomain);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString chosen() const { return m_chosen; }
    void setChosen(const QString &chosen);
    SettingsIndexModel *index() const { return m_index; }
    QString noMatchText() const;

    QString error() const;
    bool showsLoading() const;
    bool showsGroups() const;
    bool showsConference() const;
    bool showsScreening() const;
    bool hasUser() const;
    QString userName() const;
    QString companyName() const;

    SettingRowsModel *yourLine() const { return m_yourLine; }
    SettingRowsModel *callsToYou() const { return m_callsToYou; }
    SettingRowsModel *voicemail() const { return m_voicemail; }
    SettingRowsModel *conference() const { return m_conference; }
    SettingRowsModel *blocked() const { return m_blocked; }
    SettingRowsModel *screening() const { return m_screening; }

    QString editingForward() const { return m_editingForward; }
    void setEditingForward(const QString &rule);
    bool changingPIN() const { return m_changingPIN; }
    void setChangingPIN(bool on);
    bool editingEmail() const { return m_editingEmail; }
    void setEditingEmail(bool on);
    bool blocking() const { return m_blocking; }
    void setBlocking(bool on);
    bool resettingPINs() const { return m_resettingPINs; }
    void setResettingPINs(bool on);

    /// Reads everything again (shown, "Try again").
    Q_INVOKABLE void load();
    /// Return in the search field: the first match, chosen; empty when nothing matches.
    Q_INVOKABLE QString submitSearch();
    /// A row's control was used: a switch (`value` "true"/"false"), a pop-up (the chosen value)
    /// or a button (no value). Sends the change or opens the row's sheet.
    Q_INVOKABLE void activate(const QString &rowId, const QString &value = {});
    /// "Reset PINs" in the confirmation.
    Q_INVOKABLE void resetPINs();

Q_SIGNALS:
    void inputsChanged();
    void queryChanged();
    void chosenChanged();
    void contentChanged();
    void sheetsChanged();

private:
    void rebuild();
    void changeLine(JSONObject changes);

    QPointer<OwnLineStore> m_store;
    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QString m_linkDomain;
    QString m_query;
    QString m_chosen;
    SettingsIndexModel *m_index;
    SettingRowsModel *m_yourLine;
    SettingRowsModel *m_callsToYou;
    SettingRowsModel *m_voicemail;
    SettingRowsModel *m_conference;
    SettingRowsModel *m_blocked;
    SettingRowsModel *m_screening;
    QString m_editingForward;
    bool m_changingPIN = false;
    bool m_editingEmail = false;
    bool m_blocking = false;
    bool m_resettingPINs = false;
};

} // namespace ostrane

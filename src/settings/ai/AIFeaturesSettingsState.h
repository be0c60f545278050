#pragma once

#include "foundation/records/AIPermissionsListing.h"
#include "foundation/session/QuorvelSession.h"
#include "settings/ai/AIPermissionSheetState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The AI features group of the settings window: the account's AI features with their consent
/// states, and the steps that turn one on or off for the account or withdraw the person's own
/// permission. Lives as long as the group is on screen; its requests go through the session.
/// Main thread.
class AIFeaturesSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    /// One entry per listed feature: `scope`, `name`, `line`, `last`, and `controls` (each with
    /// `title` and `action`, an Action).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    /// The text of the last failed load; empty when none.
    Q_PROPERTY(QString failure READ failure NOTIFY contentChanged)
    /// The confirmation on screen (`title`, `body`, `accept`, `decline`); empty when none.
    Q_PROPERTY(QVariantMap asking READ askingWords NOTIFY askingChanged)
    /// The consent sheet for the feature being turned on; null when none.
    Q_PROPERTY(ostrane::AIPermissionSheetState *turningOn READ turningOnSheet NOTIFY turningOnChanged)

public:
    enum Content { Rows, Loading, Failed };
    Q_ENUM(Content)
    enum Action { TurnOn, TurnOff, WithdrawMine };
    Q_ENUM(Action)

    /// A turn-off or a withdrawal waiting for the person's confirmation.
    struct Question {
        QString scope;
        /// "account" to turn the feature off for the account, "personal" to withdraw one's own.
        QString kind;
        AIPermissionsListing::Question words;
        QString identity() const { return kind + scope; }
        bool operator==(const Question &) const = default;
    };

    explicit AIFeaturesSettingsState(QObject *parent = nullptr);
    ~AIFeaturesSettingsState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);

    const std::optional<AIPermissionsListing> &listing() const { return m_listing; }
    const std::optional<Question> &asking() const { return m_asking; }
    const std::optional<AIDisclosure> &turningOn() const { return m_turningOn; }
    Content content() const;
    QVariantList rows() const;
    QString failure() const { return m_failure.value_or(QString()); }
    QVariantMap askingWords() const;
    AIPermissionSheetState *turningOnSheet() const { return m_sheet; }

    /// The group came on screen, or "Try again": reads the listing again.
    Q_INVOKABLE void reload();
    /// A row's button.
    Q_INVOKABLE void activate(const QString &scope, ostrane::AIFeaturesSettingsState::Action action);
    /// The confirmation's destructive button: withdraws, then dismisses the confirmation.
    Q_INVOKABLE void confirm();
    /// The confirmation's cancel button, or any other dismissal.
    Q_INVOKABLE void dismissAsking();
    /// The sheet was closed by other means than its buttons: no reload.
    Q_INVOKABLE void dismissTurningOn();

    /// Reads the listing: a success replaces it and clears the failure; a failure keeps it.
    QCoro::Task<> load();
    /// Sends the question's withdrawal and shows its outcome as a toast.
    QCoro::Task<> withdraw(Question question);

Q_SIGNALS:
    void sessionChanged();
    void contentChanged();
    void askingChanged();
    void turningOnChanged();
    /// A message for the application's toasts.
    void toast(const QString &message, bool isError);

private:
    std::optional<AIPermissionsListing::Scope> shownScope(const QString &scope) const;
    void setListing(std::optional<AIPermissionsListing> listing);
    void setFailure(std::optional<QString> failure);
    void setAsking(std::optional<Question> asking);
    void setTurningOn(std::optional<AIDisclosure> disclosure);
    void sheetDone();

    QPointer<QuorvelSession> m_session;
    std::optional<AIPermissionsListing> m_listing;
    std::optional<Question> m_asking;
    std::optional<AIDisclosure> m_turningOn;
    std::optional<QString> m_failure;
    QPointer<AIPermissionSheetState> m_sheet;
};

} // namespace ostrane

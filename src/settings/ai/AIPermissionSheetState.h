#pragma once

#include "foundation/records/AIDisclosure.h"
#include "foundation/records/QuorvelUser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// What the AI consent sheet shows for one set of disclosures, and its one operation: saving the
/// consent, disclosure by disclosure. Made by whoever shows the sheet (the presenter for a
/// pending question, the AI features group for turning a feature on) with the signed-in user,
/// the step that records one acceptance on the server and the completion; lives as long as one
/// sheet. Main thread.
class AIPermissionSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the presenter or the AI features group")

    /// The first disclosure's title; empty without disclosures.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// Whether the disclosures and the two buttons are shown; else the owner-or-admin note and OK.
    Q_PROPERTY(bool canAllow READ canAllow CONSTANT)
    /// One entry per disclosure: `headline` (empty where the sheet's title already says it) and
    /// `paragraphs` (list of texts).
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    /// Every affirmation joined by single spaces; empty when no check box is shown.
    Q_PROPERTY(QString affirmationText READ affirmationText CONSTANT)
    Q_PROPERTY(QString declineTitle READ declineTitle CONSTANT)
    Q_PROPERTY(QString acceptTitle READ acceptTitle CONSTANT)
    Q_PROPERTY(QString notEntitledText READ notEntitledText CONSTANT)
    Q_PROPERTY(bool affirmed READ affirmed WRITE setAffirmed NOTIFY affirmedChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// The text of the last failed save; empty when none.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptEnabledChanged)

public:
    /// Records the consent to one disclosure on the server; throws what the request throws.
    using AcceptStep = std::function<QCoro::Task<>(AIDisclosure)>;
    /// Called once: true after the consent was saved, false when the person declined.
    using Completion = std::function<void(bool)>;

    AIPermissionSheetState(QList<AIDisclosure> permissions, const std::optional<QuorvelUser> &user, AcceptStep accept,
                           Completion onDone, QObject *parent = nullptr);

    /// Whether this person may allow AI processing for the whole account: a user of the account
    /// itself who is its owner, or, in a business account, an owner or admin with a person of
    /// their own.
    static bool mayAuthorize(const std::optional<QuorvelUser> &user);
    static bool canAllow(const QList<AIDisclosure> &permissions, const std::optional<QuorvelUser> &user);
    /// The affirmation texts, in the disclosures' order.
    static QStringList affirmations(const QList<AIDisclosure> &permissions);

    const QList<AIDisclosure> &permissions() const { return m_permissions; }
    QString title() const;
    bool canAllow() const { return m_canAllow; }
    QVariantList sections() const;
    QString affirmationText() const;
    QString declineTitle() const;
    QString acceptTitle() const;
    static QString notEntitledText();

    bool affirmed() const { return m_affirmed; }
    void setAffirmed(bool affirmed);
    bool saving() const { return m_saving; }
    QString failure() const { return m_failure; }
    bool acceptEnabled() const;
    /// Whether the completion has run; the sheet answers once.
    bool finished() const { return m_finished; }

    /// The accept button: saves the consent (save()) as a task of the sheet.
    Q_INVOKABLE void allow();
    /// The decline button, and OK for a person who may not allow: completes with false.
    Q_INVOKABLE void decline();

    /// Accepts the disclosures one after another; stops at the first failure, which it shows.
    QCoro::Task<> save();

Q_SIGNALS:
    void affirmedChanged();
    void savingChanged();
    void failureChanged();
    void acceptEnabledChanged();

private:
    void setSaving(bool saving);
    void setFailure(const QString &failure);
    void finish(bool allowed);

    QList<AIDisclosure> m_permissions;
    bool m_canAllow;
    AcceptStep m_accept;
    Completion m_onDone;
    bool m_affirmed = false;
    bool m_saving = false;
    bool m_finished = false;
    QString m_failure;
};

} // namespace ostrane

#pragma once

#include "foundation/records/Target.h"
#include "ownline/forwarding/ForwardRule.h"
#include "settings/sheets/SheetState.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The forwarding sheet of one rule: on or off, where the calls go (a typed number, or one of
/// the account's routing targets, keyed "<kind word>:<id>"), and whether whoever answers must
/// press 1 first. Filled from the line when it comes on screen; Save sends that one rule.
/// Main thread.
class ForwardSheetState : public ostrane::SheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rule READ ruleKey WRITE setRuleKey NOTIFY ruleChanged)
    Q_PROPERTY(QString title READ title NOTIFY ruleChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY formChanged)
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY formChanged)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY formChanged)
    Q_PROPERTY(bool confirm READ confirm WRITE setConfirm NOTIFY formChanged)
    Q_PROPERTY(bool showsConfirm READ showsConfirm NOTIFY formChanged)
    Q_PROPERTY(QVariantList choices READ choices NOTIFY choicesChanged)

public:
    explicit ForwardSheetState(QObject *parent = nullptr);

    ForwardRule rule() const { return m_rule; }
    QString ruleKey() const { return forwarding::ruleKey(m_rule); }
    void setRuleKey(const QString &key);
    QString title() const;
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString destination() const { return m_destination; }
    void setDestination(const QString &destination);
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    bool confirm() const { return m_confirm; }
    void setConfirm(bool confirm);
    bool showsConfirm() const;
    /// "Phone number", then the destinations under their groups' titles, then the stored target
    /// in words when nothing listed is it.
    QVariantList choices() const;
    /// The target the form stands for: the typed number, or the chosen entry; none for a key
    /// that names no target.
    std::optional<Target> target() const;

    /// Takes the rule's stored value into the form (when the sheet comes on screen).
    Q_INVOKABLE void fillFromLine();
    /// Sends the rule; on success says "Forwarding is on." or "… off." and asks to be closed.
    QCoro::Task<bool> saving() override;

Q_SIGNALS:
    void ruleChanged();
    void formChanged();
    void choicesChanged();

private:
    /// Follows the store's line and directory, from which the choices come.
    void followStore();

    ForwardRule m_rule = ForwardRule::always;
    QPointer<OwnLineStore> m_followed;
    bool m_enabled = false;
    QString m_destination = QStringLiteral("phone");
    QString m_number;
    bool m_confirm = false;
};

} // namespace ostrane

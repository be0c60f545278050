#pragma once

#include "foundation/records/QuorvelUser.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/state/MacShell.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The side rail: one row per section of its upper group (Phone to Team) with its symbol,
/// title, shortcut, identifier and whether it is the selected one; the Settings item at its
/// foot; and the user's display and company names for the avatar and the account popover. The
/// selection is the shell's alone: the rail reads it and writes it through the shell. Lives as
/// long as the rail. Main thread.
class RailState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    /// Followed for the signed-in user.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool settingsSelected READ settingsSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString settingsShortcut READ settingsShortcut CONSTANT)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QString companyName READ companyName NOTIFY userChanged)

public:
    enum Roles { SectionRole = Qt::UserRole, SymbolRole, ShortcutRole, IdentifierRole, SelectedRole };
    Q_ENUM(Roles)

    explicit RailState(QObject *parent = nullptr);

    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);

    bool settingsSelected() const;
    static QString settingsShortcut();
    QString displayName() const;
    QString companyName() const;

    /// The name the rail shows for the user: the person's name, else the username, else the
    /// phone username, else "Your account". Only absence counts: an empty name is a name.
    static QString displayName(const std::optional<QuorvelUser> &user);

    /// A click on an item: selects the section of that title through the shell.
    Q_INVOKABLE void select(const QString &section);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void shellChanged();
    void sessionChanged();
    void selectionChanged();
    void userChanged();

private:
    void selectionMoved();

    QPointer<MacShell> m_shell;
    QPointer<QuorvelSession> m_session;
};

} // namespace ostrane

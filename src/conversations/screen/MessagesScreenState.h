#pragma once

#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingStore.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the Messages screen: the gate on the messaging service, the number picker
/// and filter chips, the reload when the filter, number or effective search changes, the
/// shell's thread requests, and the store's `showing` flag while the screen is up. Main thread.
class MessagesScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY objectsChanged)
    Q_PROPERTY(bool available READ available NOTIFY objectsChanged)
    Q_PROPERTY(QString offLine READ offLine NOTIFY objectsChanged)
    /// The filter chips show: no effective search.
    Q_PROPERTY(bool showsChips READ showsChips NOTIFY listChanged)
    /// {value, label, count} of the four filters; count empty when none is shown.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY listChanged)
    Q_PROPERTY(QString view READ viewName NOTIFY listChanged)
    Q_PROPERTY(bool showsNumberPicker READ showsNumberPicker NOTIFY numbersChanged)
    /// {value, title} of "All numbers" and each number.
    Q_PROPERTY(QVariantList numberChoices READ numberChoices NOTIFY numbersChanged)
    Q_PROPERTY(QString numberSelection READ numberSelection NOTIFY listChanged)

public:
    explicit MessagesScreenState(QObject *parent = nullptr);
    ~MessagesScreenState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);

    bool available() const;
    QString offLine() const;
    bool showsChips() const { return m_store && !m_store->effectiveSearch(); }
    QVariantList chips() const;
    QString viewName() const;
    bool showsNumberPicker() const { return m_store && m_store->numbers().size() >= 2; }
    QVariantList numberChoices() const;
    QString numberSelection() const { return m_store ? m_store->numberID().value_or(QString()) : QString(); }

    /// The screen shows: the store polls fast and the last thread request opens.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void chooseView(const QString &view);
    /// A number's id, or empty for "All numbers".
    Q_INVOKABLE void chooseNumber(const QString &numberId);
    /// The new-message button.
    Q_INVOKABLE void compose();

Q_SIGNALS:
    void objectsChanged();
    void listChanged();
    void numbersChanged();

private:
    void follow();
    void openRequested();
    void searchChanged();

    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QPointer<MessagingStore> m_store;
    std::optional<QString> m_search;
    bool m_started = false;
    QList<QMetaObject::Connection> m_following;
};

} // namespace ostrane

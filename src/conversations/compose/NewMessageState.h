#pragma once

#include "messaging/store/MessagingStore.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the new-message sheet: recipient, text, From number, the idempotency key
/// of the current attempt and its failure line. A text the last run could not send comes back in
/// it, with its key. `sent` tells the sheet to close. Main thread.
class NewMessageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool showsFromPicker READ showsFromPicker NOTIFY storeChanged)
    /// {value, title} of "Choose a number" and each texting number.
    Q_PROPERTY(QVariantList fromChoices READ fromChoices NOTIFY storeChanged)
    Q_PROPERTY(QString fromSelection READ fromSelection NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit NewMessageState(QObject *parent = nullptr);
    ~NewMessageState() override;

    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);
    QString to() const { return m_to; }
    void setTo(const QString &to);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool showsFromPicker() const { return m_store && m_store->textingNumbers().size() >= 2; }
    QVariantList fromChoices() const;
    QString fromSelection() const;
    bool canSend() const;
    bool sending() const { return m_store && m_store->sending(); }
    QString error() const { return m_error.value_or(QString()); }
    /// The key of the attempt, once Send was pressed.
    const std::optional<QString> &sendKey() const { return m_sendKey; }

    Q_INVOKABLE void chooseFrom(const QString &numberId);
    /// Ctrl+Return and Send.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void storeChanged();
    void changed();
    /// The text went out: the sheet closes.
    void sent();

private:
    std::optional<MessagingNumber> from() const;
    void edited();

    QPointer<MessagingStore> m_store;
    QString m_to;
    QString m_text;
    std::optional<QString> m_fromID;
    std::optional<QString> m_sendKey;
    /// The draft's own id, under which it is kept when the app quits while it is on its way.
    QString m_draftId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> m_error;
    QMetaObject::Connection m_sending;
};

} // namespace ostrane

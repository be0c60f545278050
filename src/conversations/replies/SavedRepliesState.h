#pragma once

#include "messaging/store/MessagingStore.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the saved-replies sheet: the store's list, and the editor that adds a
/// saved reply or changes one. The list itself stays in the store. Main thread.
class SavedRepliesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY storeChanged)
    /// {id, name, body} of each saved reply.
    Q_PROPERTY(QVariantList replies READ replies NOTIFY storeChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool changing READ changing NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    /// A name may hold this many user-perceived characters once trimmed.
    static constexpr qsizetype kMaxNameCharacters = 40;

    explicit SavedRepliesState(QObject *parent = nullptr);
    ~SavedRepliesState() override;

    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);
    QVariantList replies() const;
    bool editing() const { return m_adding || m_editingID; }
    bool changing() const { return m_editingID.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString body() const { return m_body; }
    void setBody(const QString &body);
    QString error() const { return m_error.value_or(QString()); }
    bool canSave() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void add();
    Q_INVOKABLE void change(const QString &replyId);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove(const QString &replyId);

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    QPointer<MessagingStore> m_store;
    QMetaObject::Connection m_following;
    std::optional<QString> m_editingID;
    bool m_adding = false;
    QString m_name;
    QString m_body;
    std::optional<QString> m_error;
    bool m_saving = false;
};

} // namespace ostrane

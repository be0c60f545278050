#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QStringList>

#include <chrono>

namespace ostrane::test {

/// A Secret Service on the test run's private session bus, under a name of its own, that speaks
/// the org.freedesktop.Secret interfaces (Service, Collection, Item, Prompt) as a desktop keyring
/// daemon does, with a plain session: it keeps items in memory and, where a keyring asks the
/// person, answers with a Prompt object whose Completed signal comes when the person would
/// answer, its dismissed flag set when the person dismisses it. A default keyring that is missing
/// is made by a prompt (the first run of a desktop); one that is locked is unlocked by a prompt. While it exists,
/// SECRET_SERVICE_BUS_NAME points the process's new connections to the Secret Service at it.
class StandInSecretService : public QDBusVirtualObject
{
    Q_OBJECT

public:
    /// The default keyring at the start.
    enum class Keyring { Missing, Locked, Unlocked };
    /// How the person answers each prompt.
    enum class Answer { Accept, Dismiss, Never };

    explicit StandInSecretService(Keyring keyring);
    ~StandInSecretService() override;

    /// Each prompt is answered so, `after` its Prompt call.
    void answerPrompts(Answer answer, std::chrono::milliseconds after);
    /// Locks the default keyring (an unlock prompt then opens it again).
    void lock() { m_locked = true; }

    QString service() const { return m_service; }
    bool registered() const { return m_registered; }
    /// Prompts shown so far (Prompt called), and how many of them the client took away (Dismiss).
    int promptsShown() const { return m_promptsShown; }
    int promptsTakenAway() const { return m_promptsTakenAway; }
    /// The methods called so far, in order ("org.freedesktop.Secret.Service.OpenSession" …).
    const QStringList &calls() const { return m_calls; }
    /// The secrets kept, in the order they were first stored.
    QList<QByteArray> secrets() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

Q_SIGNALS:
    void promptShown();
    void promptCompleted(bool dismissed);

private:
    struct Item {
        QString label;
        QMap<QString, QString> attributes;
        QByteArray secret;
        QString contentType;
    };
    /// What a prompt does when the person accepts it; its result goes into Completed.
    enum class PromptAction { CreateKeyring, Unlock };
    struct Prompt {
        PromptAction action;
        QList<QDBusObjectPath> objects;
        bool done = false;
    };

    QDBusMessage service(const QDBusMessage &call);
    QDBusMessage collection(const QDBusMessage &call);
    QDBusMessage item(const QDBusMessage &call, const QString &id);
    QDBusMessage prompt(const QDBusMessage &call, const QString &id, const QDBusConnection &connection);
    QDBusMessage properties(const QDBusMessage &call, const QVariantMap &values) const;
    QString newPrompt(PromptAction action, QList<QDBusObjectPath> objects = {});
    void complete(const QString &id, bool dismissed, const QDBusConnection &connection);
    QList<QDBusObjectPath> matching(const QMap<QString, QString> &attributes) const;
    QVariantMap itemProperties(const Item &item) const;

    QString m_service;
    bool m_registered = false;
    bool m_exists;
    bool m_locked;
    Answer m_answer = Answer::Accept;
    std::chrono::milliseconds m_answerAfter{0};
    QMap<int, Item> m_items;
    int m_nextItem = 1;
    QMap<QString, Prompt> m_prompts;
    int m_nextPrompt = 1;
    int m_promptsShown = 0;
    int m_promptsTakenAway = 0;
    QStringList m_calls;
};

} // namespace ostrane::test

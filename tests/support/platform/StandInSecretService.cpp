/*
 * Acts as a small in-memory keyring daemon on the session bus. One virtual object receives every
 * call under the secrets root, and handleMessage picks a handler by object path and sends back the
 * message that handler returns. The handlers share the item map and the two flags for whether the
 * keyring exists and is locked. Creating or unlocking a keyring changes nothing at once: the call
 * returns a prompt path, the client calls Prompt on it, and a timer later runs complete, which
 * changes the flags and sends Completed.
 */
#include "support/platform/StandInSecretService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTimer>
#include <QUuid>

namespace ostrane::test {

namespace {

const QString kSecretsRoot = QStringLiteral("/org/freedesktop/secrets");
const QString kDefaultAlias = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");
// Built from kLogin, so it must stay below it: constants in one file are initialised in the order
// they are written.
const QString kItemPrefix = kLogin + u'/';
const QString kPromptPrefix = QStringLiteral("/org/freedesktop/secrets/prompt/");
const QString kSession = QStringLiteral("/org/freedesktop/secrets/session/plain");
const QString kIsLocked = QStringLiteral("org.freedesktop.Secret.Error.IsLocked");
const QString kNoSuchObject = QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// A D-Bus object path can't be empty, so "/" stands for "none": no prompt needed, or no collection
// yet.
const QDBusObjectPath kNoObject(QStringLiteral("/"));

/// A secret as the interface carries it: (session, parameters, value, content type).
struct StandInSecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Writes the D-Bus structure (oayays). The field order is the wire format, so it must stay the
// same here and in the reading operator below.
QDBusArgument &operator<<(QDBusArgument &argument, const StandInSecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StandInSecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using StandInAttributes = QMap<QString, QString>;
using StandInSecrets = QMap<QDBusObjectPath, StandInSecretValue>;

QDBusMessage replyOf(const QDBusMessage &call, const QVariantList &values)
{
    return call.createReply(values);
}

QDBusMessage errorOf(const QDBusMessage &call, const QString &name, const QString &text)
{
    return call.createErrorReply(name, text);
}

QDBusMessage unknown(const QDBusMessage &call)
{
    return errorOf(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                   QStringLiteral("No such method %1 at %2").arg(call.member(), call.path()));
}

// Wraps the text as an object path, because a plain QString would travel as a D-Bus string and not
// match the type the client expects.
QVariant pathValue(const QString &path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

QVariant pathsValue(const QList<QDBusObjectPath> &paths)
{
    return QVariant::fromValue(paths);
}

} // namespace

// A missing keyring starts as not existing and not locked, so accepting its creation prompt leaves
// it open at once.
StandInSecretService::StandInSecretService(Keyring keyring)
    : m_service(QStringLiteral("app.ostrane.test.Keyring") + QUuid::createUuid().toString(QUuid::Id128))
    , m_exists(keyring != Keyring::Missing)
    , m_locked(keyring == Keyring::Locked)
{
    // Qt D-Bus can only marshal custom types it knows, so these are registered before the object
    // can receive its first call.
    qDBusRegisterMetaType<StandInSecretValue>();
    qDBusRegisterMetaType<StandInAttributes>();
    qDBusRegisterMetaType<StandInSecrets>();
    auto bus = QDBusConnection::sessionBus();
    m_registered =
        bus.registerService(m_service) && bus.registerVirtualObject(kSecretsRoot, this, QDBusConnection::SubPath);
    qputenv("SECRET_SERVICE_BUS_NAME", m_service.toUtf8());
}

StandInSecretService::~StandInSecretService()
{
    qunsetenv("SECRET_SERVICE_BUS_NAME");
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kSecretsRoot, QDBusConnection::UnregisterTree);
    bus.unregisterService(m_service);
}

// The settings are read when Prompt is called, so a change here affects later Prompt calls but not
// an answer whose timer is already running.
void StandInSecretService::answerPrompts(Answer answer, std::chrono::milliseconds after)
{
    m_answer = answer;
    m_answerAfter = after;
}

QList<QByteArray> StandInSecretService::secrets() const
{
    QList<QByteArray> kept;
    // The map is ordered by id and ids only grow, so this is storing order; an item that was
    // replaced keeps its id and its place.
    for (const Item &item : m_items)
        kept.append(item.secret);
    return kept;
}

QString StandInSecretService::introspect(const QString &path) const
{
    Q_UNUSED(path);
    return {};
}

// Records the call, then routes it by path. For example, ".../collection/login/3" goes to item
// with id "3", and ".../prompt/p1" goes to prompt with id "p1". Each branch yields a reply or an
// error, so a single send serves them all.
bool StandInSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    m_calls.append(message.interface() + u'.' + message.member());
    const QString path = message.path();
    QDBusMessage reply;
    if (path == kSecretsRoot)
        reply = service(message);
    else if (path == kDefaultAlias || path == kLogin)
        reply = collection(message);
    else if (path.startsWith(kItemPrefix))
        reply = item(message, path.mid(kItemPrefix.size()));
    else if (path.startsWith(kPromptPrefix))
        reply = prompt(message, path.mid(kPromptPrefix.size()), connection);
    else if (path == kSession)
        reply = replyOf(message, {}); // Close
    else
        reply = errorOf(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                        QStringLiteral("No such object %1").arg(path));
    connection.send(reply);
    return true;
}

// Answers Get and GetAll from a map the caller has just built, so the values reflect the current
// state. Get looks only at the property name, its second argument, and wraps the value in a
// variant as the D-Bus properties interface requires; a name not in the map gets the
// unknown-method error.
QDBusMessage StandInSecretService::properties(const QDBusMessage &call, const QVariantMap &values) const
{
    if (call.member() == u"GetAll")
        return replyOf(call, {values});
    if (call.member() == u"Get" && call.arguments().size() == 2 && values.contains(call.arguments().at(1).toString()))
        return replyOf(call, {QVariant::fromValue(QDBusVariant(values.value(call.arguments().at(1).toString())))});
    return unknown(call);
}

QDBusMessage StandInSecretService::service(const QDBusMessage &call)
{
    const QVariantList arguments = call.arguments();
    const QString method = call.member();
    if (call.interface() == kPropertiesInterface)
        return properties(call,
                          {{QStringLiteral("Collections"),
                            pathsValue(m_exists ? QList{QDBusObjectPath(kLogin)} : QList<QDBusObjectPath>())}});
    if (method == u"OpenSession") {
        // Only the plain transfer, as some keyrings do: the client then asks for it.
        if (arguments.value(0).toString() != u"plain")
            return errorOf(call, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                           QStringLiteral("Only plain sessions"));
        return replyOf(call, {QVariant::fromValue(QDBusVariant(QString())), pathValue(kSession)});
    }
    if (method == u"ReadAlias")
        return replyOf(call, {pathValue(m_exists && arguments.value(0).toString() == u"default" ? kLogin : u"/"_qs)});
    // Nothing is created here: the collection path is "/" and the keyring comes into being only
    // when the prompt is accepted.
    if (method == u"CreateCollection")
        return replyOf(call, {QVariant::fromValue(kNoObject), pathValue(newPrompt(PromptAction::CreateKeyring))});
    if (method == u"SearchItems") {
        const QList<QDBusObjectPath> found = matching(qdbus_cast<StandInAttributes>(arguments.value(0)));
        // The reply holds two lists, unlocked items and then locked ones. There is one keyring, so
        // all matches fall on one side: two matches while locked give an empty list and a list of
        // two.
        return replyOf(call,
                       {pathsValue(m_locked ? QList<QDBusObjectPath>() : found),
                        pathsValue(m_locked ? found : QList<QDBusObjectPath>())});
    }
    if (method == u"Unlock") {
        const auto objects = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
        if (!m_locked)
            return replyOf(call, {pathsValue(objects), QVariant::fromValue(kNoObject)});
        // No object is reported as unlocked yet. The requested paths are kept in the prompt, which
        // returns them in Completed if it is accepted.
        return replyOf(call, {pathsValue({}), pathValue(newPrompt(PromptAction::Unlock, objects))});
    }
    if (method == u"GetSecrets") {
        if (m_locked)
            return errorOf(call, kIsLocked, QStringLiteral("The keyring is locked"));
        StandInSecrets secrets;
        for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0))) {
            // The part after the prefix is the id, so ".../login/2" gives 2. Text that is not a
            // number gives 0, which matches nothing because ids start at 1. The prefix is checked
            // as well, since mid() cuts by length alone. Paths with no item are left out of the
            // answer without an error.
            const auto found = m_items.constFind(path.path().mid(kItemPrefix.size()).toInt());
            if (path.path().startsWith(kItemPrefix) && found != m_items.cend())
                secrets.insert(path, {QDBusObjectPath(kSession), {}, found->secret, found->contentType});
        }
        return replyOf(call, {QVariant::fromValue(secrets)});
    }
    return unknown(call);
}

QDBusMessage StandInSecretService::collection(const QDBusMessage &call)
{
    if (!m_exists)
        return errorOf(call, kNoSuchObject, QStringLiteral("There is no default keyring"));
    if (call.interface() == kPropertiesInterface)
        return properties(call,
                          {{QStringLiteral("Label"), QStringLiteral("Login")}, {QStringLiteral("Locked"), m_locked}});
    if (call.member() != u"CreateItem")
        return unknown(call);
    if (m_locked)
        return errorOf(call, kIsLocked, QStringLiteral("The keyring is locked"));
    const QVariantList arguments = call.arguments();
    const auto given = qdbus_cast<QVariantMap>(arguments.value(0));
    Item made{given.value(u"org.freedesktop.Secret.Item.Label"_qs).toString(),
              qdbus_cast<StandInAttributes>(given.value(u"org.freedesktop.Secret.Item.Attributes"_qs)),
              {},
              {}};
    const auto secret = qdbus_cast<StandInSecretValue>(arguments.value(1));
    made.secret = secret.value;
    made.contentType = secret.contentType;
    // With the replace flag set, the matching item with the lowest id is overwritten in place. If
    // items 1 and 2 exist and the new attributes match item 1, the id stays 1 and m_nextItem stays
    // 3; without a match or the flag, the new item takes 3 and the counter moves to 4.
    const QList<QDBusObjectPath> same = matching(made.attributes);
    int id = m_nextItem;
    if (arguments.value(2).toBool() && !same.isEmpty())
        id = same.constFirst().path().mid(kItemPrefix.size()).toInt();
    else
        ++m_nextItem;
    m_items.insert(id, made);
    return replyOf(call, {pathValue(kItemPrefix + QString::number(id)), QVariant::fromValue(kNoObject)});
}

// Handles calls on one stored item. Properties stay readable while the keyring is locked, but
// GetSecret is refused. Delete finishes at once and returns "/" to say that no prompt follows.
QDBusMessage StandInSecretService::item(const QDBusMessage &call, const QString &id)
{
    const auto found = m_items.find(id.toInt());
    if (found == m_items.end())
        return errorOf(call, kNoSuchObject, QStringLiteral("No such item"));
    if (call.interface() == kPropertiesInterface)
        return properties(call, itemProperties(*found));
    if (call.member() == u"GetSecret") {
        if (m_locked)
            return errorOf(call, kIsLocked, QStringLiteral("The keyring is locked"));
        return replyOf(call,
                       {QVariant::fromValue(
                           StandInSecretValue{QDBusObjectPath(kSession), {}, found->secret, found->contentType})});
    }
    if (call.member() == u"Delete") {
        m_items.erase(found);
        return replyOf(call, {QVariant::fromValue(kNoObject)});
    }
    return unknown(call);
}

// The times are quint64 because the interface declares them as unsigned 64-bit; a plain 0 would be
// sent as a 32-bit integer.
QVariantMap StandInSecretService::itemProperties(const Item &item) const
{
    return {{QStringLiteral("Locked"), m_locked},
            {QStringLiteral("Label"), item.label},
            {QStringLiteral("Attributes"), QVariant::fromValue(item.attributes)},
            {QStringLiteral("Created"), QVariant::fromValue(quint64(0))},
            {QStringLiteral("Modified"), QVariant::fromValue(quint64(0))}};
}

// Finds the items that carry every wanted pair; extra attributes on an item don't matter, and an
// empty map matches every item. Results come in ascending id order, which CreateItem relies on
// when it takes the first.
QList<QDBusObjectPath> StandInSecretService::matching(const QMap<QString, QString> &attributes) const
{
    QList<QDBusObjectPath> found;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        bool matches = true;
        for (auto wanted = attributes.cbegin(); wanted != attributes.cend() && matches; ++wanted)
            matches = it->attributes.value(wanted.key()) == wanted.value() && it->attributes.contains(wanted.key());
        if (matches)
            found.append(QDBusObjectPath(kItemPrefix + QString::number(it.key())));
    }
    return found;
}

// Records what to do on acceptance and returns the new object's path, ending in "p1" for the first
// prompt and "p2" for the next. Nothing is shown until the client calls Prompt on it.
QString StandInSecretService::newPrompt(PromptAction action, QList<QDBusObjectPath> objects)
{
    const QString id = u"p"_qs + QString::number(m_nextPrompt++);
    m_prompts.insert(id, Prompt{action, std::move(objects)});
    return kPromptPrefix + id;
}

QDBusMessage StandInSecretService::prompt(const QDBusMessage &call, const QString &id,
                                          const QDBusConnection &connection)
{
    if (!m_prompts.contains(id))
        return errorOf(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                       QStringLiteral("No such prompt"));
    if (call.member() == u"Prompt") {
        ++m_promptsShown;
        // Emitted before m_answer is read, so a directly connected slot can still choose the
        // answer for this prompt.
        Q_EMIT promptShown();
        if (m_answer != Answer::Never) {
            const bool dismissed = m_answer == Answer::Dismiss;
            // The person answers a while after the window showed: after the reply to Prompt.
            QTimer::singleShot(m_answerAfter, this,
                               [this, id, dismissed, connection] { complete(id, dismissed, connection); });
        }
        return replyOf(call, {});
    }
    if (call.member() == u"Dismiss") {
        ++m_promptsTakenAway;
        // Deferred to the event loop so that the reply to Dismiss is sent before Completed. This
        // also ends a prompt whose answer is set to Never.
        QTimer::singleShot(0, this, [this, id, connection] { complete(id, true, connection); });
        return replyOf(call, {});
    }
    return unknown(call);
}

// Finishes a prompt once. An answer timer and a Dismiss can both be pending for the same id:
// whichever runs first sets done, and the other returns without a second signal. The callers have
// already checked the id, which matters because operator[] would insert a missing one.
void StandInSecretService::complete(const QString &id, bool dismissed, const QDBusConnection &connection)
{
    Prompt &prompt = m_prompts[id];
    if (prompt.done)
        return;
    prompt.done = true;
    // A dismissal carries a result of the type asked for, as the desktop's keyring daemon sends
    // it (the path of the keyring it would have made): only the flag tells it from an answer.
    QVariant result;
    if (prompt.action == PromptAction::CreateKeyring) {
        // Accepting makes the keyring exist and unlocks it; dismissing leaves both flags as they
        // were. A locked keyring gives true && false, so unlocked, on acceptance, and true &&
        // true, so still locked, on dismissal.
        m_exists = m_exists || !dismissed;
        m_locked = m_locked && dismissed;
        result = pathValue(kLogin);
    } else {
        m_locked = m_locked && dismissed;
        result = pathsValue(dismissed ? QList<QDBusObjectPath>() : prompt.objects);
    }
    QDBusMessage completed = QDBusMessage::createSignal(
        kPromptPrefix + id, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
    // The result is wrapped in a variant because its type depends on the action: one path for a
    // new keyring, a list of paths for an unlock.
    completed << dismissed << QVariant::fromValue(QDBusVariant(result));
    connection.send(completed);
    // Comes last, so a test that waits for it finds the flags updated and Completed already handed
    // to the bus connection.
    Q_EMIT promptCompleted(dismissed);
}

} // namespace ostrane::test

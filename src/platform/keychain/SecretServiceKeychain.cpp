#include "platform/keychain/SecretServiceKeychain.h"

#include "platform/keychain/SecretServiceCalls.h"
#include "platform/keychain/SecretServicePrompts.h"

#include <QCoreApplication>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <libsecret/secret.h>

#include <memory>

namespace ostrane {

/// Holds one item's queue until destroyed, then lets the next operation go.
class SecretServiceKeychain::Turn
{
public:
    Turn(SecretServiceKeychain *owner, QString key)
        : m_owner(owner)
        , m_key(std::move(key))
    {
    }
    Turn(Turn &&other) noexcept
        : m_owner(std::exchange(other.m_owner, nullptr))
        , m_key(std::move(other.m_key))
    {
    }
    Turn &operator=(Turn &&) = delete;
    ~Turn()
    {
        if (m_owner) {
            ++m_owner->m_served[m_key];
            Q_EMIT m_owner->turnPassed();
        }
    }

private:
    QPointer<SecretServiceKeychain> m_owner;
    QString m_key;
};

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;
using ValuePtr = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;

struct ItemsFree {
    void operator()(GList *items) const { g_list_free_full(items, g_object_unref); }
};
using ItemsPtr = std::unique_ptr<GList, ItemsFree>;

/// The schema items are stored under; the name is not matched, the attributes are.
const SecretSchema *itemSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.qt.keychain";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {"type", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

/// The attributes that find an item: its account and service, and with a type the encoding of
/// its bytes (a delete matches every encoding).
AttributesPtr attributesOf(const KeychainItem &item, bool withType)
{
    AttributesPtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free), &g_hash_table_unref);
    g_hash_table_insert(attributes.get(), g_strdup("user"), g_strdup(item.account.toUtf8().constData()));
    g_hash_table_insert(attributes.get(), g_strdup("server"), g_strdup(item.service.toUtf8().constData()));
    if (withType)
        g_hash_table_insert(attributes.get(), g_strdup("type"), g_strdup("base64"));
    return attributes;
}

/// A connection of its own to the service, with a session for the secrets' transfer: one that
/// hangs is dropped with its operation and never shared with the next. Its prompts report to
/// calls, which end when the keychain closes.
QCoro::Task<ServicePtr> connectService(SecretServiceKeychain &keychain, SecretServiceCalls &calls,
                                       const char *operation)
{
    QObject::connect(&keychain, &SecretServiceKeychain::closing, &calls, &SecretServiceCalls::end);
    secret_service_open(watchedSecretServiceType(), nullptr, SECRET_SERVICE_OPEN_SESSION, calls.cancellable(),
                        &SecretServiceCalls::finish, calls.expect());
    GError *error = nullptr;
    ServicePtr service(secret_service_open_finish(co_await calls.result(), &error));
    calls.check(error, operation);
    tieSecretServicePrompts(service.get(), &calls);
    co_return service;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QObject *parent)
    : SecretServiceKeychain(kAnswerDeadline, kPromptDeadline, parent)
{
}

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds answerDeadline,
                                             std::chrono::milliseconds promptDeadline, QObject *parent)
    : QObject(parent)
    , m_answerDeadline(answerDeadline)
    , m_promptDeadline(promptDeadline)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SecretServiceKeychain::close);
}

SecretServiceKeychain::~SecretServiceKeychain()
{
    close();
}

void SecretServiceKeychain::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closing();
    Q_EMIT turnPassed(); // the operations waiting for their turn see the close
    // Their tasks resume through queued calls (a call's end, then its signal; the turn passed
    // on), which no event loop may deliver any more: delivered here, a few hops at most.
    constexpr int kHops = 8;
    for (int hop = 0; hop < kHops && operationsOut() > 0; ++hop)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

quint64 SecretServiceKeychain::operationsOut() const
{
    quint64 out = 0;
    for (auto it = m_issued.cbegin(); it != m_issued.cend(); ++it)
        out += it.value() - m_served.value(it.key());
    return out;
}

QCoro::Task<SecretServiceKeychain::Turn> SecretServiceKeychain::waitForTurn(QString key)
{
    if (m_closed)
        throw CancelledError();
    const quint64 ticket = m_issued[key]++;
    while (m_served.value(key) != ticket) {
        co_await qCoro(this, &SecretServiceKeychain::turnPassed);
        if (m_closed) {
            ++m_served[key]; // this one is over too
            throw CancelledError();
        }
    }
    co_return Turn(this, key);
}

QCoro::Task<std::optional<QByteArray>> SecretServiceKeychain::read(KeychainItem item, KeychainPromptWatch watch)
{
    const auto answerDeadline = m_answerDeadline;
    const auto promptDeadline = m_promptDeadline;
    Turn turn = co_await waitForTurn(item.key());
    SecretServiceCalls calls(answerDeadline, promptDeadline, std::move(watch));
    const ServicePtr service = co_await connectService(*this, calls, "read");
    const AttributesPtr attributes = attributesOf(item, true);
    secret_service_search(service.get(), itemSchema(), attributes.get(), SECRET_SEARCH_LOAD_SECRETS,
                          calls.cancellable(), &SecretServiceCalls::finish, calls.expect());
    GError *error = nullptr;
    const ItemsPtr items(secret_service_search_finish(service.get(), co_await calls.result(), &error));
    calls.check(error, "read");
    if (!items)
        co_return std::nullopt;
    auto *found = static_cast<SecretItem *>(items->data);
    if (secret_item_get_locked(found)) {
        // The person answers the service's unlock prompt; then the secret is loaded.
        GList one{found, nullptr, nullptr};
        secret_service_unlock(service.get(), &one, calls.cancellable(), &SecretServiceCalls::finish, calls.expect());
        GList *unlocked = nullptr;
        const int count = secret_service_unlock_finish(service.get(), co_await calls.result(), &unlocked, &error);
        g_list_free_full(unlocked, g_object_unref);
        calls.check(error, "unlock");
        if (count == 0)
            throw KeychainError(QStringLiteral("The keyring stayed locked."), KeychainError::Kind::NotUnlocked);
        secret_item_load_secret(found, calls.cancellable(), &SecretServiceCalls::finish, calls.expect());
        secret_item_load_secret_finish(found, co_await calls.result(), &error);
        calls.check(error, "read");
    }
    const ValuePtr value(secret_item_get_secret(found), &secret_value_unref);
    if (!value)
        throw KeychainError(QStringLiteral("The keyring gave no secret for the saved item."));
    gsize length = 0;
    const gchar *text = secret_value_get(value.get(), &length);
    co_return QByteArray::fromBase64(QByteArray(text, qsizetype(length)));
}

QCoro::Task<> SecretServiceKeychain::write(KeychainItem item, QByteArray data, KeychainPromptWatch watch)
{
    const auto answerDeadline = m_answerDeadline;
    const auto promptDeadline = m_promptDeadline;
    Turn turn = co_await waitForTurn(item.key());
    // A save to the default keyring may make the service ask for a password of a new keyring,
    // or for the unlock of a locked one.
    SecretServiceCalls calls(answerDeadline, promptDeadline, std::move(watch));
    const ServicePtr service = co_await connectService(*this, calls, "save");
    const QByteArray encoded = data.toBase64();
    const ValuePtr value(secret_value_new(encoded.constData(), encoded.size(), "text/plain"), &secret_value_unref);
    const AttributesPtr attributes = attributesOf(item, true);
    const QByteArray label = item.service.toUtf8();
    secret_service_store(service.get(), itemSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.constData(),
                         value.get(), calls.cancellable(), &SecretServiceCalls::finish, calls.expect());
    GError *error = nullptr;
    secret_service_store_finish(service.get(), co_await calls.result(), &error);
    calls.check(error, "save");
}

QCoro::Task<> SecretServiceKeychain::remove(KeychainItem item)
{
    const auto answerDeadline = m_answerDeadline;
    const auto promptDeadline = m_promptDeadline;
    Turn turn = co_await waitForTurn(item.key());
    SecretServiceCalls calls(answerDeadline, promptDeadline);
    const ServicePtr service = co_await connectService(*this, calls, "delete");
    const AttributesPtr attributes = attributesOf(item, false);
    secret_service_clear(service.get(), itemSchema(), attributes.get(), calls.cancellable(),
                         &SecretServiceCalls::finish, calls.expect());
    GError *error = nullptr;
    secret_service_clear_finish(service.get(), co_await calls.result(), &error); // false: nothing to delete
    calls.check(error, "delete");
}

} // namespace ostrane

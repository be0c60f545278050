/*
 * Holds one new text from typing to sending and ties an idempotency key to its exact content. The
 * first send() makes the key, and a failed attempt keeps it, so pressing Send again repeats the
 * same message under the same key. Changing the recipient, the text or the From number drops the
 * key. setStore() can also fill the fields from a text the store kept.
 */
#include "conversations/compose/NewMessageState.h"
#include "conversations/thread/TaskOutcome.h"

#include "foundation/json/UuidCodec.h"
#include "foundation/phone/PhoneNumbers.h"
#include "messaging/words/MessagingWords.h"

#include <QCoro/QCoroTask>

namespace ostrane {

NewMessageState::NewMessageState(QObject *parent)
    : QObject(parent)
{
}

NewMessageState::~NewMessageState() = default;

void NewMessageState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_sending);
    m_store = store;
    if (m_store)
        m_sending = connect(m_store, &MessagingStore::sendingChanged, this, &NewMessageState::changed);
    // What the last run could not send is offered again, to go under the same key.
    if (const std::optional<KeptNewText> kept = m_store ? m_store->keptNewText() : std::nullopt) {
        // The fields are set directly, since setTo() and setText() would go through edited() and
        // drop the key restored below.
        m_draftId = kept->draft_id;
        m_to = formatPhoneNumber(kept->to);
        m_text = kept->text;
        m_fromID = kept->from_number_id;
        m_sendKey = kept->key;
    }
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void NewMessageState::edited()
{
    // The key stands for one exact message, so changed content gets a new one at the next send().
    m_sendKey.reset();
    m_error.reset();
    Q_EMIT changed();
}

void NewMessageState::setTo(const QString &to)
{
    if (m_to == to)
        return;
    m_to = to;
    edited();
}

void NewMessageState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    edited();
}

QVariantList NewMessageState::fromChoices() const
{
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"Choose a number"_qs}}};
    if (!m_store)
        return choices;
    for (const MessagingNumber &number : m_store->textingNumbers())
        choices.append(QVariantMap{{u"value"_qs, number.id}, {u"title"_qs, u"From "_qs + number.label()}});
    return choices;
}

std::optional<MessagingNumber> NewMessageState::from() const
{
    if (!m_store)
        return std::nullopt;
    // A chosen number counts only while it is still among the texting numbers. Otherwise a sole
    // number is taken without asking, and with two or more the result is empty, which keeps
    // canSend() false.
    const QList<MessagingNumber> numbers = m_store->textingNumbers();
    for (const MessagingNumber &number : numbers) {
        if (m_fromID && number.id == *m_fromID)
            return number;
    }
    if (numbers.size() == 1)
        return numbers.constFirst();
    return std::nullopt;
}

QString NewMessageState::fromSelection() const
{
    const std::optional<MessagingNumber> number = from();
    return number ? number->id : QString();
}

bool NewMessageState::canSend() const
{
    return m_store && !m_store->sending() && MessagingWords::northAmericanNumber(m_to) && from()
        && !m_text.trimmed().isEmpty();
}

void NewMessageState::chooseFrom(const QString &numberId)
{
    // The empty id is the "Choose a number" entry of fromChoices().
    m_fromID = numberId.isEmpty() ? std::nullopt : std::optional<QString>(numberId);
    m_sendKey.reset();
    Q_EMIT changed();
}

void NewMessageState::send()
{
    if (!canSend())
        return;
    const std::optional<QString> to = MessagingWords::northAmericanNumber(m_to);
    const std::optional<MessagingNumber> number = from();
    if (!to || !number)
        return;
    if (!m_sendKey)
        m_sendKey = json::uuidText(QUuid::createUuid());
    // With `this` as the context, the callback is not run once this object is gone.
    QCoro::connect(outcomeOf(m_store->sendNew(*to, m_text, number->id, *m_sendKey, m_draftId)), this,
                   [this](const TaskOutcome &outcome) {
                       const std::exception_ptr &failure = outcome.failure;
                       if (!failure) {
                           Q_EMIT sent();
                           return;
                       }
                       // A cancellation shows nothing.
                       if (const std::optional<QString> text = MessagingWords::sendFailureText(failure))
                           m_error = *text;
                       Q_EMIT changed();
                   });
}

} // namespace ostrane

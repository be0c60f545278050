#include "phone/dial/DialerFieldState.h"

#include "dialer/text/DialText.h"
#include "dialer/text/LineText.h"
#include "dialer/text/TypedNumbers.h"
#include "phone/common/Follow.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace ostrane {

namespace {

/// The text without its last user-perceived character.
QString withoutLastCharacter(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    return previous <= 0 ? QString() : text.left(previous);
}

} // namespace

DialerFieldState::DialerFieldState(QObject *parent)
    : QObject(parent)
{
}

void DialerFieldState::setCoordinator(MacCallCoordinator *coordinator)
{
    const auto read = [this] { Q_EMIT changed(); };
    if (!follow(m_coordinator, coordinator, this, read, &MacCallCoordinator::callsChanged,
                &MacCallCoordinator::roomsChanged, &MacCallCoordinator::listensChanged,
                &MacCallCoordinator::lineChanged))
        return;
    Q_EMIT coordinatorChanged();
    Q_EMIT changed();
}

void DialerFieldState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { takeDialRequest(); }, &MacShell::dialRequestChanged))
        return;
    Q_EMIT shellChanged();
}

void DialerFieldState::setParked(ParkedCallsSource *parked)
{
    if (!follow(
            m_parked, parked, this, [this] { Q_EMIT changed(); }, &ParkedCallsSource::rowsChanged))
        return;
    Q_EMIT parkedChanged();
    Q_EMIT changed();
}

void DialerFieldState::setShown(const QString &shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    const Dialer::SplitNumber split = Dialer::splitExtension(shown);
    m_text = split.number;
    // An extension once set aside stays while any number remains.
    if (split.extension)
        m_aside = split.extension;
    else if (m_text.isEmpty())
        m_aside.reset();
    // The formatted form splits into the same number, so this settles after one more pass.
    const QString formatted = Dialer::formatTyped(m_text);
    if (formatted != m_shown)
        m_shown = formatted;
    Q_EMIT changed();
}

Dialer::DialHint DialerFieldState::hint() const
{
    const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
    return Dialer::hint(m_text, {}, line, m_parked ? m_parked->rows() : QList<ParkedCall>());
}

QString DialerFieldState::hintMain() const
{
    const Dialer::DialHint said = hint();
    if (said.parts)
        return said.parts->main;
    return said.tone == Dialer::Tone::danger ? said.text : QString();
}

QString DialerFieldState::hintRest() const
{
    const Dialer::DialHint said = hint();
    return said.parts ? said.parts->rest.value_or(QString()) : QString();
}

QString DialerFieldState::hintNote() const
{
    const Dialer::DialHint said = hint();
    return said.parts ? said.parts->note.value_or(QString()) : QString();
}

QString DialerFieldState::callLabel() const
{
    const QString name = hint().party.name;
    return name.isEmpty() ? QStringLiteral("Call") : QStringLiteral("Call ") + name;
}

std::optional<coordinator::NewCallNotice> DialerFieldState::newCallNotice() const
{
    return m_coordinator ? coordinator::newCallNotice(*m_coordinator) : std::nullopt;
}

bool DialerFieldState::canCall() const
{
    if (m_text.isEmpty())
        return false;
    const auto notice = newCallNotice();
    return !(notice && notice->blocks);
}

QString DialerFieldState::notice() const
{
    const auto said = newCallNotice();
    return said ? said->text : QString();
}

bool DialerFieldState::noticeBlocks() const
{
    const auto said = newCallNotice();
    return said && said->blocks;
}

QString DialerFieldState::footer() const
{
    const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
    return line ? Dialer::e911Notice(*line) : QString();
}

void DialerFieldState::placeCall()
{
    // An empty field or a name being typed calls nothing until there are lists to pick from.
    if (!m_coordinator || Dialer::isAllLetters(m_text) || !canCall())
        return;
    const QString number = Dialer::keypadDigits(m_text);
    const Dialer::DialHint said = hint();
    CallParty party = said.party;
    if (const auto &lookup = m_coordinator->deviceName()) {
        if (const auto name = lookup(number))
            party = CallParty::forNumber(number, name);
    }
    QCoro::connect(m_coordinator->placeCall(number, party, std::nullopt, {}, std::nullopt,
                                            [self = QPointer(this)] {
                                                if (self)
                                                    self->callStarted();
                                            }),
                   QCoreApplication::instance(), [] {});
}

void DialerFieldState::callStarted()
{
    setShown(QString());
    if (m_shell)
        m_shell->setShowingCall(true);
}

void DialerFieldState::deleteLast()
{
    setShown(Dialer::formatTyped(withoutLastCharacter(m_text)));
    Q_EMIT focusRequested();
}

bool DialerFieldState::clearOnEscape()
{
    if (m_shown.isEmpty())
        return false;
    setShown(QString());
    return true;
}

void DialerFieldState::pressKey(const QString &key)
{
    setShown(m_shown + key);
}

void DialerFieldState::takeDialRequest()
{
    if (!m_shell || !m_shell->dialRequest())
        return;
    setShown(m_shell->dialRequest()->number);
    Q_EMIT focusRequested();
}

} // namespace ostrane

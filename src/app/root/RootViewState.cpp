/*
 * Collects the gate inputs through its setters and turns them into the screen to show and the key
 * of its content. A setter whose value really changes calls evaluate(), which asks
 * RootGate::choose() again and signals only the results that moved. The identity takes the same
 * path, though it feeds the key and not the choice of screen.
 */
#include "app/root/RootViewState.h"

#include "foundation/core/AssignIfChanged.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoot, "ostrane.app.root")

namespace ostrane {

RootViewState::RootViewState(QObject *parent)
    : QObject(parent)
{
    // Fills the key from the default inputs, so the first reader finds a screen and a key that
    // agree.
    evaluate();
}

QString RootViewState::contentKey() const
{
    return m_contentKey;
}

void RootViewState::setUpdateBlocks(bool blocks)
{
    if (assignIfChanged(m_inputs.updateBlocks, blocks))
        evaluate();
}

void RootViewState::setRestoring(bool restoring)
{
    if (assignIfChanged(m_inputs.restoring, restoring))
        evaluate();
}

void RootViewState::setUser(std::optional<QuorvelUser> user)
{
    // The names are announced before evaluate(), so they are current when a screen change follows.
    if (assignIfChanged(m_inputs.user, std::move(user))) {
        Q_EMIT userChanged();
        evaluate();
    }
}

QString RootViewState::signedInName() const
{
    if (!m_inputs.user)
        return {};
    const QuorvelUser &user = *m_inputs.user;
    // The first name with visible characters wins, and it is returned untrimmed. A person_name of
    // blanks with the username "kim" gives "kim".
    for (const std::optional<QString> &name : {user.person_name, user.username, user.email}) {
        if (name && !name->trimmed().isEmpty())
            return *name;
    }
    return user.user_id;
}

QString RootViewState::accountName() const
{
    return m_inputs.user ? m_inputs.user->tenant.name : QString();
}

void RootViewState::setFinishOnWeb(bool pending, QUrl url)
{
    // Stored before the gate is evaluated, so a screen chosen for this step finds its page.
    // Without a pending step the URL is cleared, whatever was passed.
    if (assignIfChanged(m_finishOnWebUrl, pending ? std::move(url) : QUrl()))
        Q_EMIT finishOnWebUrlChanged();
    if (assignIfChanged(m_inputs.finishOnWeb, pending))
        evaluate();
}

void RootViewState::setIdentity(QUuid identity)
{
    if (assignIfChanged(m_identity, identity))
        evaluate();
}

void RootViewState::noteShown(const QString &identifier)
{
    qCInfo(lcRoot).noquote() << "showing" << identifier;
}

void RootViewState::evaluate()
{
    const RootGate::Screen screen = RootGate::choose(m_inputs);
    // The main window belongs to one signed-in state: a new identity builds a new one.
    QString key = RootGate::identifier(screen);
    // The key becomes the identifier, a slash and the identity. Other screens leave the identity
    // out, so a change of identity does not rebuild them.
    if (screen == RootGate::Screen::MainWindow)
        key += u'/' + m_identity.toString(QUuid::WithoutBraces);
    const bool screenMoved = assignIfChanged(m_screen, screen);
    // The key first: the view rebuilds its content on it and then reads the screen it holds.
    if (assignIfChanged(m_contentKey, std::move(key)))
        Q_EMIT contentKeyChanged();
    if (screenMoved)
        Q_EMIT screenChanged();
}

} // namespace ostrane

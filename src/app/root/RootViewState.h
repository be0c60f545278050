#pragma once

#include "app/root/RootGate.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// What the main window's root view shows: the screen the gates choose, re-evaluated whenever
/// one of their inputs changes, and a key that changes whenever the content must be built anew
/// (another screen, or the main window of another signed-in state). Main thread.
class RootViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window environment")
    Q_PROPERTY(ostrane::RootGate::Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY contentKeyChanged)
    Q_PROPERTY(QUrl finishOnWebUrl READ finishOnWebUrl NOTIFY finishOnWebUrlChanged)
    /// Who is signed in and to which account, for the main window.
    Q_PROPERTY(QString signedInName READ signedInName NOTIFY userChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY userChanged)

public:
    explicit RootViewState(QObject *parent = nullptr);

    RootGate::Screen screen() const { return m_screen; }
    QString contentKey() const;
    /// The page of the finish-on-the-web step; empty when the session knows none.
    QUrl finishOnWebUrl() const { return m_finishOnWebUrl; }
    /// The person's name, else the login's username, e-mail address or id.
    QString signedInName() const;
    QString accountName() const;

    /// The view reports each screen it has built, for the log (accessibility identifier).
    Q_INVOKABLE void noteShown(const QString &identifier);

    void setUpdateBlocks(bool blocks);
    void setRestoring(bool restoring);
    void setUser(std::optional<QuorvelUser> user);
    void setFinishOnWeb(bool pending, QUrl url);
    void setIdentity(QUuid identity);

Q_SIGNALS:
    void screenChanged();
    void contentKeyChanged();
    void finishOnWebUrlChanged();
    void userChanged();

private:
    void evaluate();

    RootGate::Inputs m_inputs;
    QUuid m_identity;
    QUrl m_finishOnWebUrl;
    RootGate::Screen m_screen = RootGate::Screen::Startup;
    QString m_contentKey;
};

} // namespace ostrane

#pragma once

#include "phone/card/CardWindowSystem.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace ostrane {

/// The floating call card's panel on this desktop: a frameless, transparent window that stays
/// on top, never takes the focus and so never activates the application, with the call card
/// as its content. Its frame is kept in the user defaults under "callCard" and read back when
/// it shows again, also after a restart. The QML engine of the card is made at the first show
/// and kept for the run. Main thread.
class CallCardWindow : public QObject, public CardWindowSystem
{
    Q_OBJECT

public:
    /// `mainWindow`: the application's main window while it exists.
    explicit CallCardWindow(std::function<QWindow *()> mainWindow, QObject *parent = nullptr);
    ~CallCardWindow() override;

    /// The key of the saved frame in the user defaults.
    static QString frameKey() { return QStringLiteral("callCard"); }

    QQuickWindow *window() const { return m_window.get(); }
    /// The card while the panel shows it.
    QQuickItem *content() const { return m_content; }

    void watch(std::function<void()> changed) override;
    bool hasMainWindow() override;
    bool panelVisible() const override;
    void setContent(MacCallCoordinator *calls, QObject *shell, std::function<void(qreal)> height) override;
    void orderOut() override;
    void orderFront() override;
    bool restoreFrame() override;
    QList<QRect> screenFrames() const override;
    QRect mainScreenFrame() const override;
    QRect frame() const override;
    void setFrame(const QRect &frame) override;

private:
    /// Follows the visibility of the main window of the moment.
    void followMainWindow();
    void saveFrame();

    std::function<QWindow *()> m_mainWindow;
    std::function<void()> m_changed;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_content;
    QPointer<QWindow> m_followed;
};

} // namespace ostrane

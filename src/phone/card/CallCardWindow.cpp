/*
 * Keeps one window for the card and puts QML content into it or takes it out. setContent builds
 * the card and reports its height, orderFront shows the window, and orderOut hides it and drops
 * the content. Changes of the application's state, its focus window or the main window's
 * visibility reach the callback given to watch, while hasMainWindow works out the answer when
 * asked. Moves of the window end in saveFrame, and restoreFrame reads the saved frame back.
 */
#include "phone/card/CallCardWindow.h"

#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/Follow.h"
#include "phone/card/CallCardPanel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QSurfaceFormat>

Q_LOGGING_CATEGORY(lcCallCard, "ostrane.phone.callcard")

namespace ostrane {

CallCardWindow::CallCardWindow(std::function<QWindow *()> mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(std::move(mainWindow))
    , m_window(std::make_unique<QQuickWindow>())
{
    m_window->setObjectName(QStringLiteral("callCardPanel"));
    m_window->setTitle(QStringLiteral("Calls"));
    m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // The surface format takes effect when the native window is created, so the alpha channel is
    // asked for before the first show. The transparent background depends on it.
    QSurfaceFormat format = m_window->format();
    format.setAlphaBufferSize(8);
    m_window->setFormat(format);
    m_window->setColor(Qt::transparent);
    m_window->resize(CallCardPanel::kWidth, CallCardPanel::kInitialHeight);
    // Every move, also one the user makes, is kept.
    connect(m_window.get(), &QWindow::xChanged, this, &CallCardWindow::saveFrame);
    // Changes of size alone are not connected; setFrame saves those itself.
    connect(m_window.get(), &QWindow::yChanged, this, &CallCardWindow::saveFrame);
}

CallCardWindow::~CallCardWindow()
{
    // The card goes first, then its window, and the engine last, since QML objects need their
    // engine while they are destroyed. Left to the order of the members, the engine would go
    // before the window.
    delete m_content;
    m_window.reset();
    m_engine.reset();
}

void CallCardWindow::watch(std::function<void()> changed)
{
    m_changed = std::move(changed);
    const auto report = [this] {
        // The main window may be another one by now, so it is looked up again before the callback
        // asks about it.
        followMainWindow();
        if (m_changed)
            m_changed();
    };
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, report);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, report);
    followMainWindow();
}

void CallCardWindow::followMainWindow()
{
    QWindow *main = m_mainWindow ? m_mainWindow() : nullptr;
    // The callback is read from m_changed when the signal comes, so following a window works
    // before watch has set one.
    follow(
        m_followed, main, this,
        [this] {
            if (m_changed)
                m_changed();
        },
        &QWindow::visibilityChanged);
}

bool CallCardWindow::hasMainWindow()
{
    // Looked up afresh, because the main window can be made or replaced without a signal that is
    // followed here.
    followMainWindow();
    QWindow *main = m_followed;
    // The card never takes the focus; should a desktop give it anyway, the card is what the
    // person works with, not the main window.
    return main && main->isVisible() && main->visibility() != QWindow::Minimized
        && QGuiApplication::applicationState() == Qt::ApplicationActive
        && QGuiApplication::focusWindow() != m_window.get();
}

bool CallCardWindow::panelVisible() const
{
    return m_window->isVisible();
}

void CallCardWindow::setContent(MacCallCoordinator *calls, QObject *shell, std::function<void(qreal)> height)
{
    delete m_content;
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Ostrane/Phone/card/CallCard.qml")));
    QObject *made = component.createWithInitialProperties({{QStringLiteral("coordinator"), QVariant::fromValue(calls)},
                                                           {QStringLiteral("shell"), QVariant::fromValue(shell)}});
    // A null result covers both a component that failed to load and a root object that is no
    // QQuickItem. The latter still exists and is deleted below; in both cases the panel has no
    // content and height is not called.
    m_content = qobject_cast<QQuickItem *>(made);
    if (!m_content) {
        qCCritical(lcCallCard) << "the call card could not be made:" << component.errorString();
        delete made;
        return;
    }
    m_content->setParentItem(m_window->contentItem());
    connect(m_content, &QQuickItem::implicitHeightChanged, this,
            [item = m_content.data(), height] { height(item->implicitHeight()); });
    // The signal tells of later changes only, so the first height is passed on by hand.
    height(m_content->implicitHeight());
}

void CallCardWindow::orderOut()
{
    m_window->hide();
    // The whole card goes; the next show builds it anew.
    if (m_content) {
        // Taken out of the window at once but deleted from the event loop, so that a handler of
        // the card that led here can still finish. Clearing the pointer makes content() empty
        // straight away.
        m_content->setParentItem(nullptr);
        m_content->deleteLater();
        m_content = nullptr;
    }
}

void CallCardWindow::orderFront()
{
    // Mapped anew, it goes on top of the stay-on-top layer by itself.
    m_window->show();
}

bool CallCardWindow::restoreFrame()
{
    // A missing key turns into a null QRect, which is not valid, so the frame is left as it was.
    const QRect saved = QSettings().value(frameKey()).toRect();
    if (!saved.isValid())
        return false;
    m_window->setGeometry(saved);
    return true;
}

QList<QRect> CallCardWindow::screenFrames() const
{
    QList<QRect> frames;
    for (const QScreen *screen : QGuiApplication::screens())
        frames.append(screen->availableGeometry());
    return frames;
}

QRect CallCardWindow::mainScreenFrame() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect CallCardWindow::frame() const
{
    return m_window->geometry();
}

void CallCardWindow::setFrame(const QRect &frame)
{
    m_window->setGeometry(frame);
    saveFrame();
}

void CallCardWindow::saveFrame()
{
    // While the window is hidden and empty nothing is written, so a move before the card is built
    // leaves the saved frame alone. This holds for setFrame too.
    if (m_window->isVisible() || m_content)
        QSettings().setValue(frameKey(), m_window->geometry());
}

} // namespace ostrane

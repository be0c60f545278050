#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// When a window may make the content beyond its first frame: once that frame is on screen, or
/// at once for a window that does not wait for it. The app's fonts are set up at that moment,
/// before anything that lays out text is made (a font added later lays every text out again).
/// Main thread.
class AfterFirstFrame : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The window whose first frame is awaited; set once, where the object is declared.
    Q_PROPERTY(QQuickWindow *window MEMBER m_window)
    /// Whether to wait for the first frame; read once, when the object is complete.
    Q_PROPERTY(bool waits MEMBER m_waits)
    /// The window drew its first frame before the app was loaded (the launcher's): no frame is
    /// awaited, and the content is made at the next turn of the event loop, after the work that
    /// starts with the window (the saved session's read) is under way. Read once, as `waits`.
    Q_PROPERTY(bool drawn MEMBER m_drawn)
    Q_PROPERTY(bool reached READ reached NOTIFY reachedChanged)

public:
    using QObject::QObject;

    bool reached() const { return m_reached; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void reachedChanged();

private:
    void reach();

    QPointer<QQuickWindow> m_window;
    bool m_waits = true;
    bool m_drawn = false;
    bool m_reached = false;
};

} // namespace ostrane

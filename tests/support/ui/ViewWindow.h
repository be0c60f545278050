#pragma once

#include <QList>
#include <QQmlError>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ostrane::test {

/// Puts every list model under the window's items, pop-ups and sheets included (the screens'
/// states hold them), under `QAbstractItemModelTester`: each once however often this is called,
/// for as long as the model lives. Returns the class names of all of them.
QSet<QString> testEveryModel(QQuickWindow *window);

/// Fails the running test function when a text is given no size (one bound before its value was
/// set, or a hidden form's zero): it draws nothing and says so only in the log.
void failOnTextWithoutSize();

/// The objects every screen takes from its window (`session`, `shell`, `toasts`), with the
/// window's size, as properties for `ViewWindow::showInWindow`.
QVariantMap screenObjects(QObject *session, QObject *shell, QObject *toasts, QSize size);

/// One screen under test in a real window: a fresh QML engine that finds the app's modules, the
/// window made from a small document, every QML warning kept for the test's cleanup, and the
/// steps a person takes (click, type) and photographs of what the window shows. Lives on the
/// test's thread; not copyable (the engine's warnings reach it by address).
class ViewWindow
{
public:
    ViewWindow();
    ViewWindow(const ViewWindow &) = delete;
    ViewWindow &operator=(const ViewWindow &) = delete;
    ~ViewWindow();

    /// Closes what was shown, then makes the window from `document` (a whole QML file whose root
    /// is a window) under the name `qrc:/test/<name>.qml`, with `properties` set before its
    /// bindings run, and waits until it is on screen.
    void show(const QByteArray &document, const QString &name, const QVariantMap &properties = {});
    /// Shows `content` (items that read the window's properties as `win.<name>`) in an
    /// ApplicationWindow that imports QtQuick, its controls, the kit and `module`, with one
    /// `var` property for each of `properties` but the window's own `width` and `height`, and
    /// the toasts over it all when `properties` holds "toasts".
    void showInWindow(const QString &module, const QString &content, const QVariantMap &properties);
    /// The window, then its engine, go (the window's items still use the engine).
    void close();

    QQuickWindow *window() const { return m_window.get(); }
    QQmlEngine *engine() const { return m_engine.get(); }

    /// The first QML warning since the last call (empty when there was none); forgets them all.
    QString takeWarning();

    /// The first shown item of that name, pop-ups and sheets over the content included.
    QQuickItem *shown(const QString &objectName) const;
    /// The shown items of that name under the content, from the top of the window down.
    QList<QQuickItem *> shownInOrder(const QString &objectName) const;

    /// `testEveryModel` on this window.
    QSet<QString> testShownModels() const { return testEveryModel(m_window.get()); }

    /// A left click at `fraction` of the item's width, halfway down.
    void click(QQuickItem *item, qreal fraction = 0.5) const;
    /// A left click in the middle of the shown, enabled item of that name.
    void click(const QString &objectName) const;
    /// Key presses of `text`'s characters (Latin-1) into the window.
    void typeKeys(const QString &text) const;
    /// Focuses the shown field of that name and types `text` into it.
    void type(const QString &objectName, const QString &text) const;

    /// Sets the light or dark appearance, lets the next frame draw and saves it as a PNG at `path`
    /// (its folder is made when missing).
    void shoot(const QString &path, bool dark = false) const;

    // ---- the open pop-up menu (its own window beside this one) ----------------------------------

    /// The rows of the open menu, each {title, identifier, disabled, danger, dividerAbove, …};
    /// empty when none is open.
    QVariantList menuRows() const;
    /// The titles of the open menu's rows, in order.
    QStringList menuTitles() const;
    /// Clicks the open menu's row of that identifier.
    void chooseInMenu(const QString &identifier) const;
    /// Saves the window with the open menu drawn where it floats, as a PNG at `path`.
    void shootWithMenu(const QString &path) const;

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QQmlError> m_warnings;
};

} // namespace ostrane::test

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Shows one screen of the main window, made from its QML file: the screen's root is given,
/// before it completes, every object of `environment` whose type matches a property the root
/// declares (the coordinator to a `MacCallCoordinator` property, the shell to a `MacShell` one,
/// the environment itself to a `WindowEnvironment` one), whatever the property's name. A new
/// source makes a new screen with fresh state; an empty one shows nothing. The screen fills
/// the loader. A dropped screen's memory goes back to the system once no other screen has
/// been dropped for `kGiveBackDelayMs` (quick switching costs one give-back, not one each);
/// the compiled screens stay in the engine's cache, one per screen, so coming back is quick.
/// Main thread.
class ScreenLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    /// The screen on show; none while the source is empty or could not be made.
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)

public:
    explicit ScreenLoader(QQuickItem *parent = nullptr);
    ~ScreenLoader() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QObject *environment() const { return m_environment; }
    void setEnvironment(QObject *environment);
    QQuickItem *item() const { return m_item; }

    static constexpr int kGiveBackDelayMs = 2000;

    /// The objects of `environment` for the properties of `screen` that take them, by name.
    static QVariantMap matchingProperties(const QObject *screen, const QObject *environment);

Q_SIGNALS:
    void sourceChanged();
    void environmentChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void rebuild();
    void drop();
    /// Collects the script objects nothing holds any more and gives the freed pages back.
    void giveBack();

    QUrl m_source;
    QPointer<QObject> m_environment;
    QPointer<QQuickItem> m_item;
    QTimer m_giveBack;
};

} // namespace ostrane

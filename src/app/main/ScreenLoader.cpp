/*
 * Builds a QML screen from a URL, fills its object properties by type and keeps it sized to this
 * item. A change of source or environment drops the present screen and builds another, but only
 * once this item is complete. Each drop restarts a timer, and when it runs out the script garbage
 * is collected and freed memory is handed back. Failed builds leave no item and log a warning.
 */
#include "app/main/ScreenLoader.h"

#include "platform/memory/FreedMemory.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlinfo.h>

namespace ostrane {

ScreenLoader::ScreenLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Starting a running timer restarts it: drops at 0 ms and 1500 ms lead to one give-back, at
    // 3500 ms.
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(kGiveBackDelayMs);
    connect(&m_giveBack, &QTimer::timeout, this, &ScreenLoader::giveBack);
}

ScreenLoader::~ScreenLoader()
{
    drop();
}

void ScreenLoader::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Before completion the value is only stored; componentComplete() then builds once with both
    // source and environment set.
    if (isComponentComplete())
        rebuild();
}

void ScreenLoader::setEnvironment(QObject *environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    Q_EMIT environmentChanged();
    if (isComponentComplete())
        rebuild();
}

void ScreenLoader::componentComplete()
{
    QQuickItem::componentComplete();
    rebuild();
}

void ScreenLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item)
        m_item->setSize(newGeometry.size());
}

QVariantMap ScreenLoader::matchingProperties(const QObject *screen, const QObject *environment)
{
    QVariantMap given;
    if (!screen || !environment)
        return given;
    const QMetaObject *offered = environment->metaObject();
    const QMetaObject *wanted = screen->metaObject();
    for (int i = 0; i < wanted->propertyCount(); ++i) {
        const QMetaProperty property = wanted->property(i);
        const QMetaType type = property.metaType();
        if (!property.isWritable() || !(type.flags() & QMetaType::PointerToQObject))
            continue;
        const QMetaObject *wantedClass = type.metaObject();
        // The environment itself fits a property of its own class or a base class. Plain QObject
        // is excluded, since every environment inherits it and would fill any such property.
        if (wantedClass && offered->inherits(wantedClass) && wantedClass != &QObject::staticMetaObject) {
            given.insert(QString::fromLatin1(property.name()), QVariant::fromValue(const_cast<QObject *>(environment)));
            continue;
        }
        // Starts at propertyOffset(), so only properties declared by the environment's own class
        // are offered, not inherited ones. The types must be identical, and the first match wins.
        for (int j = offered->propertyOffset(); j < offered->propertyCount(); ++j) {
            if (offered->property(j).metaType() == type) {
                given.insert(QString::fromLatin1(property.name()), offered->property(j).read(environment));
                break;
            }
        }
    }
    return given;
}

void ScreenLoader::drop()
{
    if (!m_item)
        return;
    QQuickItem *going = m_item;
    m_item = nullptr;
    // The screen vanishes at once but is deleted from the event loop, so one whose own handler
    // caused the change is not destroyed while that handler runs.
    going->setVisible(false);
    going->setParentItem(nullptr);
    going->deleteLater();
    m_giveBack.start();
}

void ScreenLoader::giveBack()
{
    // Collection comes first, so that what it frees is part of the memory given back.
    if (QQmlEngine *engine = qmlEngine(this))
        engine->collectGarbage();
    FreedMemory::giveBack();
}

void ScreenLoader::rebuild()
{
    drop();
    QQmlEngine *engine = qmlEngine(this);
    if (m_source.isEmpty() || !engine) {
        Q_EMIT itemChanged();
        return;
    }
    QQmlComponent component(engine, m_source, QQmlComponent::PreferSynchronous);
    // A component still loading also counts as failed here, as nothing waits for it to become
    // ready.
    if (!component.isReady()) {
        qmlWarning(this) << component.errors();
        Q_EMIT itemChanged();
        return;
    }
    QObject *made = component.beginCreate(qmlContext(this));
    if (!made) {
        qmlWarning(this) << component.errors();
        Q_EMIT itemChanged();
        return;
    }
    // Properties, parent and size are set between beginCreate() and completeCreate(), so bindings
    // and Component.onCompleted find them in place.
    component.setInitialProperties(made, matchingProperties(made, m_environment));
    auto *screen = qobject_cast<QQuickItem *>(made);
    if (screen) {
        screen->setParentItem(this);
        screen->setSize(size());
    }
    component.completeCreate();
    // A root that is not a QQuickItem ends here too: it has been created but cannot be shown, so
    // it is deleted.
    if (!screen || component.isError()) {
        qmlWarning(this) << (screen ? component.errors() : QList<QQmlError>()) << m_source.toString()
                         << "could not be shown";
        delete made;
        Q_EMIT itemChanged();
        return;
    }
    // C++ ownership keeps the script collector from deleting the screen while it is on show;
    // drop() ends its life.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    m_item = screen;
    Q_EMIT itemChanged();
}

} // namespace ostrane

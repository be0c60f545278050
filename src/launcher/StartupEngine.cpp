/*
 * Makes the QML engine when accessibility is or becomes active, or at the latest in take(), which
 * stops the observing and moves the engine out.
 */
#include "launcher/StartupEngine.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace ostrane {

StartupEngine::StartupEngine()
{
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        makeWithQuick();
}

StartupEngine::~StartupEngine()
{
    QAccessible::removeActivationObserver(this);
}

std::unique_ptr<QQmlEngine> StartupEngine::take()
{
    QAccessible::removeActivationObserver(this);
    // m_engine is null once it has moved out, so only this flag keeps a later activation from
    // making a second engine.
    m_taken = true;
    make();
    return std::move(m_engine);
}

void StartupEngine::accessibilityActiveChanged(bool active)
{
    if (active && !m_taken)
        makeWithQuick();
}

void StartupEngine::makeWithQuick()
{
    if (m_engine)
        return;
    make();
    // Compiling an import registers the module's types.
    QQmlComponent quick(m_engine.get());
    // Inline data compiles at once, so the types are registered when this returns.
    quick.setData("import QtQuick\nItem {}", QUrl());
}

void StartupEngine::make()
{
    if (m_engine)
        return;
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/")); // where the QML modules live
}

} // namespace ostrane

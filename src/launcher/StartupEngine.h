#pragma once

#include <QAccessible>

#include <memory>

class QQmlEngine;

namespace ostrane {

/// The QML engine the launcher hands to the app with its window. It is made after the window's
/// first frame, so that frame needs no QML, unless assistive technology turns accessibility on
/// before then: the engine is then made at once and imports Qt Quick. Qt Quick looks up where an
/// item keeps its accessible name and role only once, the first time an item moves or resizes
/// while accessibility is on (the window's first frame does both); made before Qt Quick's QML
/// types are registered, that lookup finds nothing, and no control of the run would have a name
/// for a screen reader. Main thread.
class StartupEngine : public QAccessible::ActivationObserver
{
public:
    StartupEngine();
    ~StartupEngine() override;
    StartupEngine(const StartupEngine &) = delete;
    StartupEngine &operator=(const StartupEngine &) = delete;

    /// The engine, made now if it was not yet, for the app to take over. Once.
    std::unique_ptr<QQmlEngine> take();

private:
    void accessibilityActiveChanged(bool active) override;
    void make();
    /// Makes the engine, unless it is made, and registers Qt Quick's QML types.
    void makeWithQuick();

    std::unique_ptr<QQmlEngine> m_engine;
    bool m_taken = false;
};

} // namespace ostrane

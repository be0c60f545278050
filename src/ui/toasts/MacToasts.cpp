#include "ui/toasts/MacToasts.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcToasts, "ostrane.ui.toasts")

namespace ostrane {

namespace {

std::unique_ptr<QObject> startHideTimer(std::chrono::milliseconds delay, std::function<void()> expired)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(expired));
    timer->start(delay);
    return timer;
}

/// Owns the action for as long as its task runs: a lambda's captures live in the closure, which
/// must outlive every suspension of the coroutine it starts.
QCoro::Task<> runUndo(MacToasts::UndoAction action)
{
    co_await action();
}

} // namespace

MacToasts::MacToasts(QObject *parent)
    : QObject(parent)
    , m_makeTimer(startHideTimer)
{
}

MacToasts::~MacToasts() = default;

void MacToasts::setHideTimerFactory(HideTimerFactory factory)
{
    m_makeTimer = std::move(factory);
}

void MacToasts::setCurrent(std::optional<Item> item)
{
    const bool changed = item != m_current;
    m_current = std::move(item);
    if (changed)
        Q_EMIT currentChanged();
}

void MacToasts::dismiss()
{
    setHide(nullptr);
    setCurrent(std::nullopt);
}

void MacToasts::setHide(std::unique_ptr<QObject> hide)
{
    const bool changed = hide.get() != m_hide.get();
    m_hide = std::move(hide);
    if (changed)
        Q_EMIT hideChanged();
}

void MacToasts::show(const QString &message, bool isError, UndoAction undo)
{
    Item item{QUuid::createUuid(), message, isError, std::move(undo)};
    const auto delay = displayTime(bool(item.undo));
    const QUuid id = item.id;
    setCurrent(std::move(item));
    QPointer self(this);
    // Replacing the wait cancels the older one; even one that already fired finds another id.
    setHide(m_makeTimer(delay, [self, id] {
        if (self && self->m_current && self->m_current->id == id)
            self->setCurrent(std::nullopt);
    }));
}

void MacToasts::show(const QString &message, bool isError)
{
    show(message, isError, UndoAction());
}

void MacToasts::show(const QString &message, bool isError, const QJSValue &undo)
{
    UndoAction action;
    if (undo.isCallable()) {
        action = [undo]() -> QCoro::Task<> {
            const QJSValue result = undo.call();
            if (result.isError())
                qCWarning(lcToasts) << "the undo action failed:"
                                    << result.property(QStringLiteral("message")).toString();
            co_return;
        };
    }
    show(message, isError, std::move(action));
}

void MacToasts::undoCurrent()
{
    if (m_current) {
        const Item item = *m_current; // clearing the toast below must not take the item with it
        undo(item);
    }
}

void MacToasts::undo(const Item &item)
{
    UndoAction action = item.undo;
    setHide(nullptr); // cancels the wait
    setCurrent(std::nullopt);
    if (action) {
        auto running = runUndo(std::move(action));
        Q_UNUSED(running) // runs on by itself; it reports its own outcome
    }
}

} // namespace ostrane

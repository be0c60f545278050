#pragma once

#include "calling/timing/UndoWindow.h"

#include <QJSValue>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The application's one transient message: the outcome of a user action, with an optional
/// Undo. A newer toast replaces the shown one at once; each hides itself after 4 seconds, or 6
/// when it can be undone. One instance for the application, shared with every screen.
/// Main thread.
class MacToasts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one for the application, handed to the views")

    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY currentChanged)
    Q_PROPERTY(bool hasUndo READ hasUndo NOTIFY currentChanged)

public:
    /// Runs on the main thread after the toast is gone; reports its own outcome.
    using UndoAction = std::function<QCoro::Task<>()>;

    struct Item {
        QUuid id;
        QString message; // shown verbatim, as plain text
        bool isError = false;
        UndoAction undo;
        /// Items are one toast when their ids are equal, whatever else they hold.
        bool operator==(const Item &other) const { return id == other.id; }
    };

    /// Starts a one-shot wait that runs `expired` after `delay`; deleting the returned object
    /// cancels it. Tests substitute a manual clock.
    using HideTimerFactory =
        std::function<std::unique_ptr<QObject>(std::chrono::milliseconds delay, std::function<void()> expired)>;

    static constexpr std::chrono::milliseconds displayTime(bool undoable)
    {
        // An Undo shows as long as the stores hold the change back.
        return undoable ? std::chrono::milliseconds(qint64(kUndoWindowSeconds * 1000)) : std::chrono::seconds(4);
    }

    explicit MacToasts(QObject *parent = nullptr);
    ~MacToasts() override;

    void setHideTimerFactory(HideTimerFactory factory);

    const std::optional<Item> &current() const { return m_current; }
    /// Stores the item; observers hear of it only when the shown toast changes identity.
    void setCurrent(std::optional<Item> item);
    /// Takes the toast off at once and drops the wait that would have cleared it.
    void dismiss();
    /// The pending wait that will clear the toast, if any.
    const QObject *hide() const { return m_hide.get(); }

    void show(const QString &message, bool isError, UndoAction undo);
    Q_INVOKABLE void show(const QString &message, bool isError = false);
    /// From QML: `undo` is a function to call, or undefined for none.
    Q_INVOKABLE void show(const QString &message, bool isError, const QJSValue &undo);

    /// The Undo button of the shown toast: clears it at once, then runs its action.
    Q_INVOKABLE void undoCurrent();
    void undo(const Item &item);

    bool showing() const { return m_current.has_value(); }
    QString message() const { return m_current ? m_current->message : QString(); }
    bool isError() const { return m_current && m_current->isError; }
    bool hasUndo() const { return m_current && bool(m_current->undo); }

Q_SIGNALS:
    void currentChanged();
    void hideChanged();

private:
    void setHide(std::unique_ptr<QObject> hide);

    std::optional<Item> m_current;
    std::unique_ptr<QObject> m_hide;
    HideTimerFactory m_makeTimer;
};

} // namespace ostrane

#pragma once

#include "calling/timing/SyncScheduler.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrane {

/// How long a change waits in an undo window, in seconds.
inline constexpr double kUndoWindowSeconds = 6;

/// Changes held back so the person can take them back: each waits under its key for
/// `kUndoWindowSeconds` on the scheduler (as long as the toast that offers Undo shows), then goes to `send`, unless
/// it was withdrawn or sent sooner. Holding a key again restarts its window with the new value.
/// The entries are kept in the order they were held; dropping the window sends nothing.
/// Main thread.
template<typename T>
class UndoWindow
{
public:
    UndoWindow(std::shared_ptr<SyncScheduler> scheduler, std::function<void(T)> send)
        : m_scheduler(std::move(scheduler))
        , m_send(std::move(send))
    {
    }
    UndoWindow(const UndoWindow &) = delete;
    UndoWindow &operator=(const UndoWindow &) = delete;
    ~UndoWindow() { clear(); }

    /// Holds `value` under `key` for a new window.
    void hold(const QString &key, T value)
    {
        withdraw(key);
        // The timers go with the window (clear), so the action never outlives it.
        std::unique_ptr<SyncTimer> timer = m_scheduler->after(kUndoWindowSeconds, [this, key] { sendNow(key); });
        m_entries.push_back(Entry{key, std::move(value), std::move(timer)});
    }

    /// Takes the entry back: its value, or none when nothing waits under the key.
    std::optional<T> withdraw(const QString &key)
    {
        const qsizetype at = indexOf(key);
        if (at < 0)
            return std::nullopt;
        Entry entry = std::move(m_entries[size_t(at)]);
        m_entries.erase(m_entries.begin() + at);
        entry.timer->invalidate();
        return std::move(entry.value);
    }

    /// Sends the entry now; false when nothing waits under the key.
    bool sendNow(const QString &key)
    {
        std::optional<T> value = withdraw(key);
        if (!value)
            return false;
        m_send(std::move(*value));
        return true;
    }

    /// Sends every entry now, the oldest first.
    void sendAll()
    {
        while (!m_entries.empty())
            sendNow(m_entries.front().key);
    }

    /// Drops every entry without sending it; their values, the oldest first.
    QList<T> clear()
    {
        QList<T> values;
        for (Entry &entry : m_entries) {
            entry.timer->invalidate();
            values.append(std::move(entry.value));
        }
        m_entries.clear();
        return values;
    }

    bool isEmpty() const { return m_entries.empty(); }
    bool holds(const QString &key) const { return indexOf(key) >= 0; }
    /// The value waiting under the key; null when none.
    const T *find(const QString &key) const
    {
        const qsizetype at = indexOf(key);
        return at < 0 ? nullptr : &m_entries[size_t(at)].value;
    }
    QList<QString> keys() const
    {
        QList<QString> keys;
        for (const Entry &entry : m_entries)
            keys.append(entry.key);
        return keys;
    }
    QList<T> values() const
    {
        QList<T> values;
        for (const Entry &entry : m_entries)
            values.append(entry.value);
        return values;
    }

private:
    struct Entry {
        QString key;
        T value;
        std::unique_ptr<SyncTimer> timer;
    };

    qsizetype indexOf(const QString &key) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].key == key)
                return qsizetype(i);
        return -1;
    }

    std::shared_ptr<SyncScheduler> m_scheduler;
    std::function<void(T)> m_send;
    std::vector<Entry> m_entries;
};

} // namespace ostrane

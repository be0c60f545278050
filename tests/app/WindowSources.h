/*
 * In-memory sources that answer from values a test puts in and record the calls made on them. The
 * setters store first and emit after, so a slot that reads back gets the new value. The coroutines
 * contain no co_await and run to their end within the call, so what they record can be checked as
 * soon as it returns. The jump sources are plain fields and tell nobody when they change.
 */
#pragma once

#include "foundation/api/JSONValue.h"
#include "shell/sources/JumpSources.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "shell/sources/ParkedCallsSource.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane::test {

/// Stand-ins for the stores the main window's strip and quick jump read, holding what a test
/// gives them and keeping what they were asked.
class HeldParkedCalls : public ParkedCallsSource
{
public:
    QList<ParkedCall> rows() const override { return m_rows; }
    void setRows(QList<ParkedCall> rows)
    {
        m_rows = std::move(rows);
        Q_EMIT rowsChanged();
    }

private:
    QList<ParkedCall> m_rows;
};

class HeldOwnLine : public OwnLineSource
{
public:
    std::optional<PhoneLine> line() const override { return m_line; }
    bool saving() const override { return m_saving; }
    QCoro::Task<bool> updateLine(JSONObject changes, QuorvelSession *, MacToasts *) override
    {
        sent << changes;
        // Of all the changes, dnd alone reaches the held line; the others stay in `sent`. A value
        // other than true turns it off.
        if (m_line && changes.contains(QStringLiteral("dnd"))) {
            m_line->dnd = changes.value(QStringLiteral("dnd")) == JSONValue(true);
            Q_EMIT lineChanged();
        }
        // Reports success even when no line is held.
        co_return true;
    }
    void setLine(std::optional<PhoneLine> line)
    {
        m_line = std::move(line);
        Q_EMIT lineChanged();
    }
    void setSaving(bool saving)
    {
        m_saving = saving;
        Q_EMIT savingChanged();
    }

    // Each set of changes asked for, oldest first, also those that came while no line was held.
    QList<JSONObject> sent;

private:
    std::optional<PhoneLine> m_line;
    bool m_saving = false;
};

class HeldOwnAgent : public OwnAgentSource
{
public:
    std::optional<OwnAgentRecord> agent() const override { return m_agent; }
    bool saving() const override { return false; }
    QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *, MacToasts *, bool undoable) override
    {
        // The request is noted but the held agent keeps its status; a test shows the new one
        // through setAgent().
        asked << status;
        askedUndoable = undoable;
        co_return;
    }
    void setAgent(std::optional<OwnAgentRecord> agent)
    {
        m_agent = std::move(agent);
        Q_EMIT agentChanged();
    }

    QList<AgentStatus> asked;
    // Belongs to the last entry of `asked`; each call overwrites it.
    bool askedUndoable = false;

private:
    std::optional<OwnAgentRecord> m_agent;
};

class HeldJumpSources : public JumpSources
{
public:
    QList<Dialer::Entry> matches(const QString &text, int limit) const override
    {
        QList<Dialer::Entry> found;
        for (const Dialer::Entry &entry : entries) {
            // With a limit of 2 and three matching titles, the first two in the order of `entries`
            // are returned. An empty text matches every title, and a limit of 0 returns nothing.
            if (found.size() < limit && entry.title.contains(text, Qt::CaseInsensitive))
                found << entry;
        }
        return found;
    }
    QList<JumpThread> threads() const override { return held; }
    QCoro::Task<> load(QuorvelSession *, std::optional<QString> lineNumber) override
    {
        // `loads` counts all calls, while `loadedLine` keeps the line of the latest one.
        ++loads;
        loadedLine = lineNumber;
        co_return;
    }

    QList<Dialer::Entry> entries;
    QList<JumpThread> held;
    int loads = 0;
    std::optional<QString> loadedLine;
};

} // namespace ostrane::test

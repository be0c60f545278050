#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// What the kernel counts of a process's memory, in KiB (-1: not read).
struct ProcessMemory {
    long resident = -1; ///< VmRSS
    long proportional = -1; ///< Pss: shared pages split among the processes sharing them
    long anonymous = -1; ///< RssAnon: the heaps and stacks

    static ProcessMemory of(qint64 pid)
    {
        ProcessMemory memory;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            const QByteArray text = status.readAll();
            memory.resident = fieldKiB(text, "VmRSS:");
            memory.anonymous = fieldKiB(text, "RssAnon:");
        }
        if (rollup.open(QIODevice::ReadOnly))
            memory.proportional = fieldKiB(rollup.readAll(), "Pss:");
        return memory;
    }

    static double mib(long kib) { return double(kib) / 1024.0; }

private:
    static long fieldKiB(const QByteArray &text, const QByteArray &name)
    {
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').constFirst().toLong();
        }
        return -1;
    }
};

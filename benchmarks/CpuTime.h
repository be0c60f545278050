#pragma once

#include <QDir>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

/// The CPU time a process has used so far, in user and in kernel mode, in seconds, and how often
/// its threads have given up a core (each a sleep and a wake-up, or a preemption).
struct CpuTime {
    double user = 0;
    double system = 0;
    double switches = 0;

    /// Of this process.
    static CpuTime now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
                double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6,
                double(usage.ru_nvcsw + usage.ru_nivcsw)};
    }

    /// Of another process (all its threads); zero when it cannot be read.
    static CpuTime of(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        // The fields after the command's name, which is in parentheses and may hold spaces:
        // state is the first, utime the 12th and stime the 13th, in clock ticks.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return {};
        const double tick = double(sysconf(_SC_CLK_TCK));
        return {fields.at(11).toDouble() / tick, fields.at(12).toDouble() / tick, switchesOf(pid)};
    }

private:
    /// The switches of the threads that another process has now (`/proc/<pid>/status` counts only
    /// its first thread's).
    static double switchesOf(qint64 pid)
    {
        double switches = 0;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile status(tasks + u'/' + thread + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : status.readAll().split('\n')) {
                // voluntary_ctxt_switches and nonvoluntary_ctxt_switches
                if (line.contains("ctxt_switches:"))
                    switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
        }
        return switches;
    }
};

/// A share of one core over a stretch of wall-clock time, in percent, and the switches a second.
struct CpuShare {
    double user = 0;
    double system = 0;
    double seconds = 0;
    double switchesPerSecond = 0;

    double total() const { return user + system; }

    static CpuShare between(const CpuTime &before, const CpuTime &after, double seconds)
    {
        return {(after.user - before.user) / seconds * 100, (after.system - before.system) / seconds * 100, seconds,
                (after.switches - before.switches) / seconds};
    }
};

#pragma once

#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

/// The CPU time a process has used so far, in user and in kernel mode, in seconds.
struct CpuTime {
    double user = 0;
    double system = 0;

    /// Of this process.
    static CpuTime now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
                double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6};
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
        return {fields.at(11).toDouble() / tick, fields.at(12).toDouble() / tick};
    }
};

/// A share of one core over a stretch of wall-clock time, in percent.
struct CpuShare {
    double user = 0;
    double system = 0;
    double seconds = 0;

    double total() const { return user + system; }

    static CpuShare between(const CpuTime &before, const CpuTime &after, double seconds)
    {
        return {(after.user - before.user) / seconds * 100, (after.system - before.system) / seconds * 100, seconds};
    }
};

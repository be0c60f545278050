#pragma once

#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// A busy account, grown at run time from the stand-in's seed: the seed's own records stay
/// first, and as many made-up ones follow as a busy business has, with the names and numbers
/// repeating as a real account's do (the callers are mostly its contacts).
struct BusyAccount {
    int calls = 10000;
    int contacts = 2000;
    int threads = 500;
    int textsPerThread = 6;
    int team = 200;
    int voicemails = 40;

    /// The caller of the oldest call, the history's last row; nobody else has this name.
    static QString oldestCaller() { return QStringLiteral("Wilhelmina Oldcastle"); }
    /// A distinct name for each n below 2,000.
    static QString personName(int n);
    static QString contactName(int n) { return personName(n); }
    /// The person texting in the nth thread.
    static QString threadName(int n) { return personName(n * 3); }
    static QString voicemailCaller(int n) { return personName(n * 13); }
    static QString teamName(int n) { return personName(n * 11 + 5); }

    /// The seed account (`{"seeded_at", "login", "resources"}`) grown to this size. The seed's
    /// tenant paths are kept; a collection the seed lacks stays missing.
    QJsonObject grown(const QJsonObject &seed) const;
};

} // namespace ostrane::test

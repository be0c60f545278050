#pragma once

#include "dialer/entries/DialerEntry.h"

#include <QList>
#include <QObject>
#include <QtQmlIntegration>

namespace ostrane {

/// Contacts the dialer's match list draws on without copying them: the shared contacts and the
/// desktop's address book each implement it where their stores live. Read at every build of a
/// match list, and again when it says its rows changed. Main thread.
class DialerContactsSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shared contacts or the address book implement it")

public:
    using QObject::QObject;

    /// The contacts' rows, in the source's order; empty while the source may not be read (the
    /// address book switched off or without full access). Address-book people become rows
    /// through Dialer::deviceContactEntries.
    virtual QList<Dialer::Entry> dialerCandidates() const = 0;

Q_SIGNALS:
    /// The rows may have changed (contacts arrived or changed, the address book switched on).
    void candidatesChanged();
};

} // namespace ostrane

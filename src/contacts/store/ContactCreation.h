#pragma once

#include "contacts/records/Contact.h"
#include "contacts/records/ContactDraft.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace ostrane {

/// The sends of one new contact's draft. A create whose answer was lost (the connection failed,
/// or the server failed while answering) may have been saved all the same, and the API takes no
/// key that would let the server recognise a repeat. So before the draft goes again, the
/// contacts are read, and a contact that appeared since and matches what was sent is taken as
/// that create's answer. A value, kept by the editor for its draft.
struct ContactCreation {
    /// The draft's own id, by which its save is kept when the app quits before the answer.
    QString draftId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    /// What the send whose answer was lost carried.
    std::optional<ContactDraft> unanswered;
    /// The ids of the contacts there were before that send.
    QSet<QString> before;

    /// Whether a failed create may have been saved: anything but a refusal the server stated or
    /// a check that stopped it before it went.
    static bool mayHaveSaved(const std::exception_ptr &error);
    /// The contact of `contacts` that the unanswered send made, if any: one that is new since,
    /// with the same name (white space trimmed) and, when numbers were sent, one of them.
    std::optional<Contact> savedAs(const QList<Contact> &contacts) const;
};

} // namespace ostrane

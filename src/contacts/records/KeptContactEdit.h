#pragma once

#include "contacts/records/ContactDraft.h"
#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// A number row of a kept contact edit.
struct KeptContactNumber {
    std::optional<QString> label;
    QString number;
    QString ext;
    QString kind;
    bool operator==(const KeptContactNumber &) const = default;
};
OSTRANE_JSON_RECORD(KeptContactNumber, label, number, ext, kind)

/// A contact editor's save that was not answered when the app quit, as the file of kept edits
/// holds it: whose it is (the user of one account), the contact and the revision it was made
/// against (no contact for a new one, with its draft's own id and the contacts there were before
/// its send), and the draft it sent.
struct KeptContactEdit {
    QString user_id;
    QString tenant_id;
    QString contact_id;
    /// A new contact's: several may be kept side by side.
    std::optional<QString> draft_id;
    qint64 revision = 0;
    QList<QString> before;
    QString name;
    QList<KeptContactNumber> numbers;
    QList<QString> emails;
    QString company;
    QString notes;
    std::optional<bool> always_rings;
    bool operator==(const KeptContactEdit &) const = default;

    /// The save of `draft` to the contact `contactId` (empty for a new one) at `revision`.
    static KeptContactEdit of(const QString &contactId, qint64 revision, const ContactDraft &draft);
    /// The draft it sent, in new rows.
    ContactDraft draft() const;
    /// Whether both are a save of the same contact, or of the same new contact's draft: the
    /// later takes the earlier's place.
    bool sameSave(const KeptContactEdit &other) const;
};
OSTRANE_JSON_RECORD(KeptContactEdit, user_id, tenant_id, contact_id, draft_id, revision, before, name, numbers, emails,
                    company, notes, always_rings)

} // namespace ostrane

/*
 * Copies an editor's draft into a record that can be stored as JSON, and back into a draft.
 */
#include "contacts/records/KeptContactEdit.h"

namespace ostrane {

KeptContactEdit KeptContactEdit::of(const QString &contactId, qint64 revision, const ContactDraft &draft)
{
    // The owner ids, `draft_id` and `before` keep their defaults here; ContactsStore::createOnce
    // sets the last two for a new contact.
    KeptContactEdit kept;
    kept.contact_id = contactId;
    kept.revision = revision;
    kept.name = draft.name;
    for (const ContactDraft::Number &row : draft.numbers)
        kept.numbers.append({row.label, row.number, row.ext, row.kind});
    kept.emails = draft.emails;
    kept.company = draft.company;
    kept.notes = draft.notes;
    kept.always_rings = draft.alwaysRings;
    return kept;
}

ContactDraft KeptContactEdit::draft() const
{
    ContactDraft draft;
    draft.name = name;
    for (const KeptContactNumber &row : numbers) {
        ContactDraft::Number number;
        number.label = row.label;
        number.number = row.number;
        number.ext = row.ext;
        number.kind = row.kind;
        draft.numbers.append(number);
    }
    draft.emails = emails;
    draft.company = company;
    draft.notes = notes;
    draft.alwaysRings = always_rings;
    return draft;
}

bool KeptContactEdit::sameSave(const KeptContactEdit &other) const
{
    // New contacts all have an empty `contact_id`, so `draft_id` tells them apart. The revision
    // and the fields are left out, so a later save of the same contact still matches an earlier
    // one.
    return contact_id == other.contact_id && draft_id == other.draft_id;
}

} // namespace ostrane

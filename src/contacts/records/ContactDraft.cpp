/*
 * Carries a contact into the editor's form, out again as the JSON of a save, and places the
 * server's objections back on the form. Blank number rows stay in the draft but are not sent, so
 * row positions differ between the two sides. body() and validate() must therefore skip rows by
 * the same test, and validate() needs the draft unchanged since the save.
 */
#include "contacts/records/ContactDraft.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

ContactDraft ContactDraft::withNumber(const QString &number, std::optional<QString> label)
{
    ContactDraft draft;
    Number row;
    row.label = std::move(label);
    row.number = number;
    draft.numbers.append(row);
    return draft;
}

ContactDraft ContactDraft::fromContact(const Contact &contact)
{
    ContactDraft draft;
    draft.name = contact.name;
    for (const Contact::Number &entry : contact.numbers) {
        Number row;
        row.label = entry.label;
        // A short code is kept as stored, since it is not a phone number to format.
        row.number = entry.isShortCode() ? entry.number : formatPhoneNumber(entry.number);
        row.ext = entry.extension.value_or(QString());
        row.kind = entry.kind;
        draft.numbers.append(row);
    }
    draft.emails = contact.emails;
    draft.company = contact.company.value_or(QString());
    draft.notes = contact.notes.value_or(QString());
    draft.alwaysRings = contact.always_rings;
    return draft;
}

QList<ContactDraft::Number> ContactDraft::sentRows() const
{
    QList<Number> rows;
    for (const Number &row : numbers) {
        if (!trimmedBlanks(row.number).isEmpty())
            rows.append(row);
    }
    return rows;
}

JSONObject ContactDraft::body() const
{
    JSONArray sent;
    for (const Number &row : sentRows()) {
        // A blank extension is sent as null, not as an empty string.
        const QString extension = trimmedBlanks(row.ext).toString();
        sent.append(JSONObject{
            {QStringLiteral("number"), row.number},
            {QStringLiteral("kind"), row.kind},
            {QStringLiteral("label"), row.label ? JSONValue(*row.label) : JSONValue()},
            {QStringLiteral("extension"), extension.isEmpty() ? JSONValue() : JSONValue(extension)},
        });
    }
    JSONArray addresses;
    for (const QString &email : emails)
        addresses.append(email);
    JSONObject object{{QStringLiteral("name"), name},
                      {QStringLiteral("numbers"), sent},
                      {QStringLiteral("emails"), addresses},
                      {QStringLiteral("company"), company},
                      {QStringLiteral("notes"), notes}};
    // Left out of the body when unset, so unset stays distinct from false.
    if (alwaysRings)
        object.insert(QStringLiteral("always_rings"), *alwaysRings);
    return object;
}

ContactDraft::Problems ContactDraft::validate(const QList<APIError::Field> &errors) const
{
    // The server counts only the rows it received: map its positions back to the editor's rows.
    QList<int> sentPositions;
    // With rows "", "480…", "", "602…" this gives [1, 3], so an error at "numbers.1.number" lands
    // on editor row 3.
    for (int i = 0; i < numbers.size(); ++i) {
        if (!trimmedBlanks(numbers[i].number).isEmpty())
            sentPositions.append(i);
    }
    Problems problems;
    for (const APIError::Field &error : errors) {
        const QStringList pieces = error.path.split(u'.', Qt::SkipEmptyParts);
        if (pieces.size() >= 2) {
            bool isIndex = false;
            const int index = pieces[1].toInt(&isIndex);
            if (pieces[0] == u"numbers" && isIndex && index >= 0 && index < sentPositions.size()) {
                // The first message for a row stays; later ones for the same row are dropped.
                if (!problems.numberRows.contains(sentPositions[index]))
                    problems.numberRows.insert(sentPositions[index], error.message);
                continue;
            }
            // Every email is sent, blank ones included, so these positions need no mapping.
            if (pieces[0] == u"emails" && isIndex) {
                problems.emailRows.insert(index, error.message);
                continue;
            }
        }
        if (error.path == u"name" || error.path == u"company" || error.path == u"notes") {
            problems.fields.insert(error.path, error.message);
            continue;
        }
        // Also takes number errors whose position matches no sent row, so no such message is lost.
        problems.general.append(error.message);
    }
    return problems;
}

} // namespace ostrane

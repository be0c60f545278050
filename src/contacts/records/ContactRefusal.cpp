/*
 * Rethrows a stored exception to learn its type, then picks out of an API error what the editor
 * can act on. Whatever cannot be read leaves its part of the result unset.
 */
#include "contacts/records/ContactRefusal.h"

#include "foundation/api/APIError.h"

namespace ostrane {

ContactRefusal ContactRefusal::from(const std::exception_ptr &error)
{
    ContactRefusal refusal;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError &failure) {
        const auto &detail = failure.detail();
        if (!detail)
            return refusal;
        // Set before the tests below, because isStale() and isNumberTaken() read it.
        refusal.code = detail->code;
        if (refusal.isStale() && detail->contact) {
            try {
                refusal.current = json::decode<Contact>(detail->contact->toJson());
            } catch (const std::exception &) {
                // A contact the app cannot read leaves the refusal without one.
            }
        } else if (refusal.isNumberTaken() && detail->contact && detail->contact->kind() == JSONValue::Kind::object) {
            const JSONObject holder = detail->contact->toObject();
            const JSONValue id = holder.value(QStringLiteral("id"));
            const JSONValue name = holder.value(QStringLiteral("name"));
            // Both must be strings; otherwise the code is kept and the holder stays empty.
            if (id.kind() == JSONValue::Kind::string && name.kind() == JSONValue::Kind::string)
                refusal.holder = Holder{id.toString(), name.toString()};
        }
    } catch (...) {
    }
    return refusal;
}

} // namespace ostrane

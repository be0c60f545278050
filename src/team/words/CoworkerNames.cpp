/*
 * Fills two hash indexes from the people list in one pass, then answers name and id lookups from
 * them. They are written only in the constructor, so a changed list needs a new object.
 */
#include "team/words/CoworkerNames.h"

namespace ostrane {

CoworkerNames::CoworkerNames(const QList<DirectoryEntry> &people)
{
    m_byId.reserve(people.size());
    m_byNumber.reserve(people.size());
    for (const DirectoryEntry &person : people) {
        // insert() replaces an existing value, so this check is what lets the first coworker
        // listed win.
        if (!m_byId.contains(person.id))
            m_byId.insert(person.id, person.display_name);
        if (person.number && !m_byNumber.contains(*person.number))
            m_byNumber.insert(*person.number, Named{person.id, person.display_name});
    }
}

std::optional<QString> CoworkerNames::member(const Target &target) const
{
    if (target.type != u"extension")
        return std::nullopt;
    // An id settles the answer: when it is unknown, the number is not tried.
    if (target.id) {
        if (const auto found = m_byId.constFind(*target.id); found != m_byId.cend())
            return *found;
        return std::nullopt;
    }
    if (target.number) {
        if (const auto found = m_byNumber.constFind(*target.number); found != m_byNumber.cend())
            return found->name;
    }
    return std::nullopt;
}

std::optional<QString> CoworkerNames::idOfNumber(const QString &number) const
{
    if (const auto found = m_byNumber.constFind(number); found != m_byNumber.cend())
        return found->id;
    return std::nullopt;
}

} // namespace ostrane

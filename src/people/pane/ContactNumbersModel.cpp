/*
 * Turns one list of a contact's numbers into the next with single removals, moves, inserts and
 * data changes instead of a reset, so that views keep the delegates of surviving rows. Rows are
 * matched by number id, which must be unique within a contact.
 */
#include "people/pane/ContactNumbersModel.h"

namespace ostrane {

// Rows whose id is gone are removed first, then each position is settled from the front, so after
// step i the rows 0 to i equal the new list. From a, b, c to c, a, d: b is removed, c moves to 0,
// a already fits at 1, and d is inserted at 2.
void ContactNumbersModel::setNumbers(const QList<Contact::Number> &numbers)
{
    if (numbers == m_numbers)
        return;
    // A handful of rows: removing one at a time keeps the others' delegates.
    for (int i = int(m_numbers.size()) - 1; i >= 0; --i) {
        const QString id = m_numbers[i].id;
        if (std::none_of(numbers.cbegin(), numbers.cend(), [&id](const Contact::Number &n) { return n.id == id; })) {
            beginRemoveRows({}, i, i);
            m_numbers.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < int(numbers.size()); ++i) {
        if (i < m_numbers.size() && m_numbers[i].id == numbers[i].id) {
            if (!(m_numbers[i] == numbers[i])) {
                m_numbers[i] = numbers[i];
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        // The search starts at i because the rows before it are settled. Row i itself was just
        // found not to match, so from is greater than i, as a valid move upwards needs.
        const auto kept = std::find_if(m_numbers.cbegin() + i, m_numbers.cend(),
                                       [&numbers, i](const Contact::Number &n) { return n.id == numbers[i].id; });
        if (kept != m_numbers.cend()) {
            const int from = int(kept - m_numbers.cbegin());
            beginMoveRows({}, from, from, {}, i);
            m_numbers.move(from, i);
            endMoveRows();
            // The number or label may have changed along with the position, so the moved row is
            // also rewritten and announced.
            m_numbers[i] = numbers[i];
            Q_EMIT dataChanged(index(i), index(i));
        } else {
            beginInsertRows({}, i, i);
            m_numbers.insert(i, numbers[i]);
            endInsertRows();
        }
    }
}

int ContactNumbersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_numbers.size());
}

QVariant ContactNumbersModel::data(const QModelIndex &index, int role) const
{
    // The check also compares the row with rowCount, so the access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Contact::Number &number = m_numbers[index.row()];
    switch (role) {
    case NumberIdRole:
        return number.id;
    case LabelTextRole:
        // A stored label wins, even on a short code. The fallback words apply when none is set.
        if (number.label)
            return *number.label;
        return number.isShortCode() ? u"Short code"_qs : u"No label"_qs;
    case NumberTextRole:
        return number.displayText();
    case IsShortCodeRole:
        return number.isShortCode();
    case NumberRole:
        return number.number;
    case CallTitleRole:
        return number.callTitle();
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactNumbersModel::roleNames() const
{
    return {{NumberIdRole, "numberId"},       {LabelTextRole, "labelText"}, {NumberTextRole, "numberText"},
            {IsShortCodeRole, "isShortCode"}, {NumberRole, "number"},       {CallTitleRole, "callTitle"}};
}

} // namespace ostrane

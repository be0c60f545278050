#include "people/pane/ContactNumbersModel.h"

namespace ostrane {

void ContactNumbersModel::setNumbers(const QList<Contact::Number> &numbers)
{
    replaceRows(m_numbers, numbers);
}

int ContactNumbersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_numbers.size());
}

QVariant ContactNumbersModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Contact::Number &number = m_numbers[index.row()];
    switch (role) {
    case NumberIdRole:
        return number.id;
    case LabelTextRole:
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

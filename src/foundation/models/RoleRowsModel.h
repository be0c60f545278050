#pragma once

#include "foundation/models/KeyedRowsModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

#include <type_traits>
#include <utility>

namespace ostrane {

/// One role of a list whose rows are structs: its number and name, how data() reads it from a
/// row, and whether two versions of a row hold the same value for it.
template<typename Row>
struct RowRole {
    int role = 0;
    QByteArray name;
    QVariant (*read)(const Row &row) = nullptr;
    bool (*same)(const Row &a, const Row &b) = nullptr;
};

namespace detail {
template<typename>
struct MemberOf;
template<typename R, typename V>
struct MemberOf<V R::*> {
    using Row = R;
    using Value = V;
};
} // namespace detail

/// The role that gives the member `field` of a row (an enumeration as its number).
template<auto field>
RowRole<typename detail::MemberOf<decltype(field)>::Row> memberRole(int role, QByteArray name)
{
    using Row = typename detail::MemberOf<decltype(field)>::Row;
    using Value = typename detail::MemberOf<decltype(field)>::Value;
    return {role, std::move(name),
            [](const Row &row) -> QVariant {
                if constexpr (std::is_enum_v<Value>)
                    return int(row.*field);
                else
                    return QVariant::fromValue(row.*field);
            },
            [](const Row &a, const Row &b) { return a.*field == b.*field; }};
}

/// A KeyedRowsModel whose roles are a table of RowRole: data() and roleNames() read the table,
/// and a changed row is compared field by field, so it announces the roles that changed without
/// reading every role before and after. Main thread.
template<typename Row>
class RoleRowsModel : public KeyedRowsModel<Row>
{
public:
    explicit RoleRowsModel(QList<RowRole<Row>> roles, QObject *parent = nullptr)
        : KeyedRowsModel<Row>(parent)
        , m_roles(std::move(roles))
    {
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            m_byRole.insert(m_roles.at(i).role, i);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = this->rowAt(index);
        const auto found = m_byRole.constFind(role);
        if (!row || found == m_byRole.cend())
            return {};
        return m_roles.at(*found).read(*row);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (const RowRole<Row> &role : m_roles)
            names.insert(role.role, role.name);
        return names;
    }

protected:
    QList<int> updateRow(int /*index*/, Row &shown, const Row &next) override
    {
        QList<int> changed;
        for (const RowRole<Row> &role : m_roles) {
            if (!role.same(shown, next))
                changed.append(role.role);
        }
        if (!changed.isEmpty())
            shown = next;
        return changed;
    }

private:
    const QList<RowRole<Row>> m_roles;
    QHash<int, qsizetype> m_byRole;
};

} // namespace ostrane

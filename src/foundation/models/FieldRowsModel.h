#pragma once

#include "foundation/models/KeyedRowsModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

#include <utility>

namespace ostrane {

/// A KeyedRowsModel whose roles are a table: each role has a name and a reader that gives its
/// value for a row. Roles are numbered from Qt::UserRole in the table's order. Main thread.
///
///     new FieldRowsModel<Offer>({{"id", [](const Offer &o) -> QVariant { return o.id; }}}, parent);
template<typename Row>
class FieldRowsModel final : public KeyedRowsModel<Row>
{
public:
    struct Field {
        QByteArray name;
        QVariant (*read)(const Row &row);
    };

    explicit FieldRowsModel(QList<Field> fields, QObject *parent = nullptr)
        : KeyedRowsModel<Row>(parent)
        , m_fields(std::move(fields))
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = this->rowAt(index);
        const int field = role - Qt::UserRole;
        if (!row || field < 0 || field >= int(m_fields.size()))
            return {};
        return m_fields.at(field).read(*row);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int field = 0; field < int(m_fields.size()); ++field)
            names.insert(Qt::UserRole + field, m_fields.at(field).name);
        return names;
    }

private:
    const QList<Field> m_fields;
};

} // namespace ostrane

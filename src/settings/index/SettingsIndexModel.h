#pragma once

#include "foundation/models/KeyedListModel.h"
#include "settings/index/SettingsIndex.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The entries of the settings index that the search lets through, each knowing whether its
/// heading stands above it (first entry, or a heading other than the entry's before). Main
/// thread.
class SettingsIndexModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the settings page's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles { TitleRole = Qt::UserRole, SymbolRole, LabelRole, ShowsLabelRole };

    struct Row {
        QString id;
        SettingsIndex::Group group;
        bool showsLabel = false;
        bool operator==(const Row &) const = default;
    };

    using KeyedListModel::KeyedListModel;

    void setGroups(const QList<SettingsIndex::Group> &groups);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace ostrane

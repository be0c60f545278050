#pragma once

#include "foundation/models/KeyedListModel.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of one section of the analysis rail (summary sentences, commitments, suggested
/// next steps, details, talk shares): a text, a second line, a chip with its tone, the moment
/// it plays from and, for details, the symbol and what can be copied.
class RailRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the page of a call")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        TextRole = Qt::UserRole,
        DetailRole,
        ChipRole,
        ToneRole,
        SecondsRole,
        SymbolRole,
        CopyRole,
        ShareRole
    };

    struct Row {
        QString id;
        QString text;
        QString detail;
        QString chip;
        /// "plain", "external", "business", "good", "bad", "mixed".
        QString tone;
        /// The moment it plays from; -1 for none.
        double seconds = -1;
        QString symbol;
        /// The label a copy names ("phone"); empty when the row cannot be copied.
        QString copy;
        /// A whole percent, for talk shares.
        int share = 0;
        bool operator==(const Row &) const = default;
    };

    explicit RailRowsModel(QObject *parent = nullptr);

    void setRows(const QList<Row> &rows)
    {
        const int before = count();
        replaceRows(m_rows, rows);
        if (count() != before)
            Q_EMIT countChanged();
    }
    int count() const { return int(m_rows.size()); }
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

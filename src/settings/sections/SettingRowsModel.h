#pragma once

#include "foundation/models/KeyedListModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of a settings group that are worked out from the store (conference line, blocked
/// numbers, call screening): each a title, an optional line under it, and one trailing control
/// of a few kinds. Rows keep their delegates across updates (keyed by `rowId`). Main thread.
class SettingRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a settings section's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    /// The row's trailing control.
    enum class Control {
        None,
        /// `controlText` in the secondary colour.
        Text,
        /// `controlText` with digits of equal width.
        Digits,
        /// A compact secondary pill titled `controlText`.
        Button,
        /// A compact primary pill titled `controlText`.
        PrimaryButton,
        /// A link titled `controlText` to `link`.
        Link,
        /// A switch showing `on`.
        Switch,
        /// A pop-up over `choices` showing `selection`.
        PopUp,
        /// A compact secondary pill showing `controlText` with a chooser's chevron; opens a sheet.
        Chooser,
    };
    Q_ENUM(Control)

    struct Row {
        QString id;
        QString title;
        /// Absent: no line at all; an empty text still takes its place.
        std::optional<QString> line;
        Control control = Control::None;
        QString controlText;
        QString identifier;
        QString link;
        bool on = false;
        /// The control can be used.
        bool enabled = true;
        QVariantList choices;
        QString selection;
        bool last = false;
        bool operator==(const Row &) const = default;
    };

    enum Roles {
        RowIdRole = Qt::UserRole,
        TitleRole,
        LineRole,
        HasLineRole,
        ControlRole,
        ControlTextRole,
        IdentifierRole,
        LinkRole,
        OnRole,
        EnabledRole,
        ChoicesRole,
        SelectionRole,
        LastRole
    };

    using KeyedListModel::KeyedListModel;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace ostrane

#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace ostrane {

/// One entry of a choice list: choosing it yields `value`, which is also its identity.
struct PopUpChoice {
    QVariant value;
    QString title;
    std::optional<QString> section;
    bool disabled = false;
    /// A divider line above the entry: it starts a new group without a heading.
    bool divider = false;

    /// From QML: an object with `value`, `title` and optionally `section`, `disabled` and
    /// `divider`.
    static PopUpChoice fromVariant(const QVariant &entry);
    /// Whether a choice's value is the current selection; an absent selection matches nothing.
    static bool matches(const QVariant &value, const QVariant &selection);
    /// The title of the first choice whose value is `selection`, else empty.
    static QString selectedTitle(const QList<PopUpChoice> &choices, const QVariant &selection);
};

} // namespace ostrane

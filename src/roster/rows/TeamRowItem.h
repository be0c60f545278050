#pragma once

#include <QString>
#include <QVariantList>

namespace ostrane {

/// One row of a Team screen group, worked out from the stores: its texts, its icon and the
/// controls at its end. Every group of the screen is a list of these; a field a group does
/// not use keeps its empty value.
struct TeamRowItem {
    /// What a row's one button does.
    enum class Action { none, take, takeCallback, pickUp, call };

    /// Identity within its group (a call, a slot, a queue, a person).
    QString id;
    /// The accessibility identifier of the row ("waiting-c7", "person-201" …).
    QString identifier;
    QString title;
    /// Second line; not drawn when empty.
    QString line;
    /// The last row of its group draws no separator.
    bool last = false;
    /// The avatar's name; empty when the row shows a symbol tile instead.
    QString avatar;
    /// The symbol of the round tile ("person.3", "parkingsign" …) when there is no avatar.
    QString symbol;
    /// A red dot over the avatar: someone on a call.
    bool busyDot = false;
    /// Small text under the lines (a ring group's members).
    QString under;
    /// Small label at the end (a queue's kind).
    QString badge;

    Action action = Action::none;
    QString actionTitle;
    bool actionEnabled = true;
    QString actionHelp;
    QString actionLabel;
    QString actionIdentifier;
    /// The number a call button or a pick-up dials.
    QString number;

    /// Call rows: the Hang up pill.
    bool hangUp = false;
    QString hangUpLabel;
    /// Call rows: the listen menu's choices, {value, title, section?}; empty: no menu.
    QVariantList listenChoices;
    QString listenHelp;

    /// People rows: the status after the extension; empty when unknown.
    QString status;
    /// Theme entry of the status dot.
    int statusTone = 0;

    bool operator==(const TeamRowItem &) const = default;
};

} // namespace ostrane

#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One built-in ringtone. Its sound is "<id>.mp3" among the application's ringtone resources.
struct Ringtone {
    enum class Group { rings, chimes, melodies };

    QString id;
    QString name;
    Group group = Group::rings;

    /// The twelve built-in ringtones, in catalogue order.
    static const QList<Ringtone> &catalogue();
    /// The three groups, in order.
    static QList<Group> groups();
    /// "Rings", "Chimes", "Melodies".
    static QString groupName(Group group);
    /// The ringtone with exactly this id (case matters); "front-desk" for none or an unknown id.
    static Ringtone find(const std::optional<QString> &id);

    bool operator==(const Ringtone &) const = default;
};

} // namespace ostrane

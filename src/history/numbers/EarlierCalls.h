#pragma once

#include <QList>
#include <QString>

/// Whose earlier calls a screen wants listed.
namespace ostrane::EarlierCalls {

/// The phone numbers of a person, in any written form, or a coworker's extension (compared
/// exactly with the numbers of call records). Equal when the kind and its payload are equal.
struct Who {
    enum class Kind { numbers, coworker };

    Kind kind = Kind::numbers;
    /// With `numbers`.
    QList<QString> numbers;
    /// With `coworker`: the extension number.
    QString extension;

    static Who forNumbers(QList<QString> numbers) { return Who{Kind::numbers, std::move(numbers), {}}; }
    static Who forCoworker(QString extension) { return Who{Kind::coworker, {}, std::move(extension)}; }

    bool operator==(const Who &) const = default;
};

} // namespace ostrane::EarlierCalls

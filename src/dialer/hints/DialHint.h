#pragma once

#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/model/CallParty.h"
#include "calling/parking/ParkedCall.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// How the hint line is coloured: `muted` for an empty or name-search hint, `danger` only for
/// the emergency number.
enum class Tone { muted, normal, danger };

/// The hint split for emphasis.
struct HintParts {
    /// The leading, emphasised part.
    QString main;
    std::optional<QString> rest;
    /// A trailing remark, such as a coworker's "Do not disturb".
    std::optional<QString> note;
    bool operator==(const HintParts &) const = default;
};

/// The line under the dial field, and the party a call to the typed text shows.
struct DialHint {
    /// The whole line as shown; may be empty.
    QString text;
    Tone tone = Tone::muted;
    /// Absent for plain hints.
    std::optional<HintParts> parts;
    CallParty party;
    bool operator==(const DialHint &) const = default;
};

/// A directory number the hint can name: a coworker's extension or a ring group.
struct Dialable {
    enum class Kind { extension, ringGroup };
    QString number;
    QString name;
    Kind kind = Kind::extension;
    std::optional<QString> note;
    bool operator==(const Dialable &) const = default;
};

/// What the dial text will reach, first case that applies: nothing typed; 911 (with the
/// line's emergency address); a park slot (with who is parked there); a star code; a
/// coworker or ring group (the first dialable with that number); letters (a name search, or
/// the digits a vanity number dials); a plain number. Everything but the letter test compares
/// the keypad form of `text` (letters as their keypad digits). `text` is the dial field's
/// cleaned dial text. Pure.
DialHint hint(const QString &text, const QList<Dialable> &dialables,
              const std::optional<MobileCallingOptions::Line> &line, const QList<ParkedCall> &parked);

} // namespace ostrane::Dialer

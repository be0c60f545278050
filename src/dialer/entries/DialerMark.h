#pragma once

namespace ostrane::Dialer {

/// The part of an entry's title or detail that matched the typed text: character offsets
/// (user-perceived characters, not code units) into that text, `end` exclusive.
struct Mark {
    enum class Place { title, detail };
    Place place = Place::title;
    int start = 0;
    int end = 0;
    bool operator==(const Mark &) const = default;
};

} // namespace ostrane::Dialer

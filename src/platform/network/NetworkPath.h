#pragma once

namespace ostrane {

/// One report of the machine's network path: whether it is usable and over which kinds of
/// interface it runs.
struct NetworkPath {
    bool satisfied = false;
    bool wifi = false;
    bool cellular = false;
    bool ethernet = false;
    bool operator==(const NetworkPath &) const = default;
};

} // namespace ostrane

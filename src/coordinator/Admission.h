#pragma once

#include <QString>

namespace ostrane::coordinator {

/// How a call that this computer joins without placing or answering it was granted: a queue or
/// callback take, or a listen request; `id` is the admission id of the server's answer.
struct Admission {
    enum class Kind { take, listen };

    Kind kind = Kind::take;
    QString id;

    bool operator==(const Admission &) const = default;
};

} // namespace ostrane::coordinator

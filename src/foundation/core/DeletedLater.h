#pragma once

#include <QObject>

#include <memory>

namespace ostrane {

/// Frees a QObject on the event loop, once the signal being delivered has returned.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

/// Owns an object that can be let go from inside one of its own signals: a network reply whose
/// abort finishes it at once and so resumes, within the abort, the coroutine that holds it.
/// Freed there at once, the reply would go on emitting from freed memory.
template<typename T>
using DeletedLater = std::unique_ptr<T, DeleteLater>;

} // namespace ostrane

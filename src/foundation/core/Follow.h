#pragma once

#include <QObject>
#include <QPointer>

namespace ostrane {

/// Makes `receiver` follow `next` instead of the object it followed: the old one's connections
/// to the receiver go, `next` is kept, and each of its `changes` signals runs `read` (a functor
/// or one of the receiver's members). False (and nothing done) when `next` is the object already
/// followed. The caller reads once afterwards.
template<typename T, typename Receiver, typename Read, typename... Changes>
bool follow(QPointer<T> &followed, T *next, Receiver *receiver, Read read, Changes... changes)
{
    if (followed == next)
        return false;
    if (followed)
        QObject::disconnect(followed, nullptr, receiver, nullptr);
    followed = next;
    if (next)
        (QObject::connect(next, changes, receiver, read), ...);
    return true;
}

} // namespace ostrane

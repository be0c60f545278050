#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <utility>

namespace ostrane {

/// An optional value kept on the heap and shared by its copies until one of them is changed.
/// Reads like std::optional; a member that most records leave out costs one pointer instead of
/// the value's whole size, and copying a record copies the pointer.
template<typename T>
class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value)
        : m_node(new Node(std::move(value)))
    {
    }
    SharedOptional(std::optional<T> value)
    {
        if (value)
            m_node = new Node(std::move(*value));
    }

    bool has_value() const { return m_node.constData() != nullptr; }
    explicit operator bool() const { return has_value(); }

    const T &operator*() const { return m_node.constData()->value; }
    const T *operator->() const { return &m_node.constData()->value; }
    /// Writing access: a value shared with copies is copied first.
    T &operator*() { return m_node.data()->value; }
    T *operator->() { return &m_node.data()->value; }

    const T &value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return **this;
    }
    template<typename U>
    T value_or(U &&fallback) const
    {
        return has_value() ? **this : T(std::forward<U>(fallback));
    }

    void reset() { m_node.reset(); }

    operator std::optional<T>() const { return has_value() ? std::optional<T>(**this) : std::nullopt; }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        if (!a.has_value() || !b.has_value())
            return a.has_value() == b.has_value();
        return a.m_node.constData() == b.m_node.constData() || *a == *b;
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.has_value(); }

private:
    struct Node : QSharedData {
        explicit Node(T v)
            : value(std::move(v))
        {
        }
        T value;
    };
    QSharedDataPointer<Node> m_node;
};

} // namespace ostrane

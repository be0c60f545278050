#pragma once

// The one strict JSON codec of the application.
//
// A record is a plain struct whose members are named exactly as its JSON keys, declared
// to the codec once with OSTRANE_JSON_RECORD next to the struct:
//
//     struct TenantChoice {
//         QString tenant_id;
//         QString name;
//         std::optional<bool> pinned;
//         bool operator==(const TenantChoice &) const = default;
//     };
//     OSTRANE_JSON_RECORD(TenantChoice, tenant_id, name, pinned)
//
// Rules (the same for every record):
// - a required member (any type but std::optional) whose key is missing, null or of
//   the wrong JSON type fails the whole document with DecodeError;
// - a std::optional member is empty when its key is missing or null;
// - enumerations accept only their raw texts (OSTRANE_JSON_ENUM);
// - integer members accept only whole numbers that fit 64 bits (1 and 1.0, not 1.5);
//   double accepts any number;
// - keys the record does not name are ignored;
// - a text is cut to kMaxTextLength characters, and a name, label or title (a key "name",
//   "label" or "title", or one ending in "_name", "_label" or "_title") to kMaxNameLength,
//   ending in "…" where cut: no screen pays for what no person could read; a name also loses
//   its control and direction-override characters (plainName), so it shows as it reads;
// - encoding writes the same keys and leaves empty optionals out.
//
// A type with its own wire form specialises ostrane::json::Codec<T> with
// static T decode(const QJsonValue &) and static QJsonValue encode(const T &).

#include "foundation/core/Errors.h"
#include "foundation/core/PlainName.h"
#include "foundation/core/SharedOptional.h"
#include "foundation/json/ForEachMacro.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <concepts>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostrane::json {

/// One member of a record and its JSON key.
template<typename Record, typename Member>
struct Field {
    std::string_view key;
    Member Record::*member;
};

template<typename Record, typename Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member)
{
    return {key, member};
}

template<typename T>
concept Record = requires(const T *p)
{
    ostraneJsonFields(p);
};

template<typename E>
concept Enum = std::is_enum_v<E> && requires(const E *p)
{
    ostraneJsonEnumTexts(p);
};

template<typename T>
struct IsOptional : std::false_type {
};
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type {
};
template<typename T>
struct IsOptional<SharedOptional<T>> : std::true_type {
};

template<typename T>
struct Codec;

/// The longest text a decoded field keeps, in UTF-16 code units: far beyond any message body,
/// note or address the server writes.
inline constexpr qsizetype kMaxTextLength = 10000;
/// The longest name, label or title a decoded field keeps.
inline constexpr qsizetype kMaxNameLength = 500;

/// The text cut to `limit` code units, the last of them "…", when it is longer; a surrogate pair
/// is never split.
QString cappedText(QString text, qsizetype limit);
/// Whether the key names a name, a label or a title.
bool isNameKey(std::string_view key);

QString describeType(const QJsonValue &value);
[[noreturn]] void failType(const char *expected, const QJsonValue &value);
/// Parses bytes as one JSON document (object or array); DecodeError when they are not JSON.
QJsonValue parse(QByteArrayView bytes);
/// True for a JSON number with a whole value that fits a signed 64-bit integer.
bool isIntegerNumber(const QJsonValue &value);

// ---- enumerations --------------------------------------------------------------------

template<Enum E>
QString enumText(E value)
{
    for (const auto &[item, text] : ostraneJsonEnumTexts(static_cast<const E *>(nullptr))) {
        if (item == value)
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return {};
}

template<Enum E>
std::optional<E> enumFromText(QStringView text)
{
    for (const auto &[item, raw] : ostraneJsonEnumTexts(static_cast<const E *>(nullptr))) {
        if (text == QLatin1StringView(raw.data(), qsizetype(raw.size())))
            return item;
    }
    return std::nullopt;
}

// ---- values -----------------------------------------------------------------------------

template<>
struct Codec<QString> {
    static QString decode(const QJsonValue &v)
    {
        if (!v.isString())
            failType("text", v);
        return cappedText(v.toString(), kMaxTextLength);
    }
    static QJsonValue encode(const QString &s) { return s; }
};

template<>
struct Codec<bool> {
    static bool decode(const QJsonValue &v)
    {
        if (!v.isBool())
            failType("a truth value", v);
        return v.toBool();
    }
    static QJsonValue encode(bool b) { return b; }
};

template<std::integral I>
requires(!std::same_as<I, bool>) struct Codec<I> {
    static I decode(const QJsonValue &v)
    {
        if (!isIntegerNumber(v))
            failType("an integer", v);
        const qint64 n = v.toInteger();
        if (!std::in_range<I>(n))
            throw DecodeError(QStringLiteral("integer out of range"));
        return I(n);
    }
    static QJsonValue encode(I n) { return qint64(n); }
};

template<>
struct Codec<double> {
    static double decode(const QJsonValue &v)
    {
        if (!v.isDouble())
            failType("a number", v);
        return v.toDouble();
    }
    static QJsonValue encode(double d) { return d; }
};

template<>
struct Codec<QJsonObject> {
    static QJsonObject decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        return v.toObject();
    }
    static QJsonValue encode(const QJsonObject &o) { return o; }
};

template<>
struct Codec<QJsonArray> {
    static QJsonArray decode(const QJsonValue &v)
    {
        if (!v.isArray())
            failType("a list", v);
        return v.toArray();
    }
    static QJsonValue encode(const QJsonArray &a) { return a; }
};

template<Enum E>
struct Codec<E> {
    static E decode(const QJsonValue &v)
    {
        if (!v.isString())
            failType("text", v);
        if (auto e = enumFromText<E>(v.toString()))
            return *e;
        throw DecodeError(QStringLiteral("unknown value \"%1\"").arg(v.toString()));
    }
    static QJsonValue encode(E e) { return enumText(e); }
};

template<typename T>
struct Codec<std::optional<T>> {
    static std::optional<T> decode(const QJsonValue &v)
    {
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return Codec<T>::decode(v);
    }
    static QJsonValue encode(const std::optional<T> &o) { return o ? Codec<T>::encode(*o) : QJsonValue(); }
};

template<typename T>
struct Codec<SharedOptional<T>> {
    static SharedOptional<T> decode(const QJsonValue &v) { return Codec<std::optional<T>>::decode(v); }
    static QJsonValue encode(const SharedOptional<T> &o) { return o ? Codec<T>::encode(*o) : QJsonValue(); }
};

template<typename List, typename T>
struct ListCodec {
    static List decode(const QJsonValue &v)
    {
        if (!v.isArray())
            failType("a list", v);
        const QJsonArray array = v.toArray();
        List out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                out.push_back(Codec<T>::decode(array.at(i)));
            } catch (DecodeError &e) {
                e.prependIndex(i);
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const List &list)
    {
        QJsonArray array;
        for (const auto &item : list)
            array.append(Codec<T>::encode(item));
        return array;
    }
};

template<typename T>
struct Codec<QList<T>> : ListCodec<QList<T>, T> {
};
template<typename T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>, T> {
};

/// A JSON object used as a map from its keys to values of one type.
template<typename T>
struct Codec<QMap<QString, T>> {
    static QMap<QString, T> decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        QMap<QString, T> out;
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            try {
                out.insert(it.key(), Codec<T>::decode(it.value()));
            } catch (DecodeError &e) {
                e.prependKey(it.key());
                throw;
            }
        }
        return out;
    }
    static QJsonValue encode(const QMap<QString, T> &map)
    {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), Codec<T>::encode(it.value()));
        return object;
    }
};

// ---- records ----------------------------------------------------------------------------

/// The generic form of every record. A record with its own wire form for one member (a key
/// written as null, a member never written) specialises Codec<R> and reuses these.
template<Record R>
struct RecordCodec {
    static R decode(const QJsonValue &v)
    {
        if (!v.isObject())
            failType("an object", v);
        const QJsonObject object = v.toObject();
        R record{};
        std::apply([&](const auto &...fields) { (decodeField(object, record, fields), ...); },
                   ostraneJsonFields(static_cast<const R *>(nullptr)));
        return record;
    }

    static QJsonValue encode(const R &record)
    {
        QJsonObject object;
        std::apply([&](const auto &...fields) { (encodeField(object, record, fields), ...); },
                   ostraneJsonFields(static_cast<const R *>(nullptr)));
        return object;
    }

private:
    template<typename M>
    static void decodeField(const QJsonObject &object, R &record, const Field<R, M> &f)
    {
        // Keys are ASCII: looked up as they stand, with no text made for each field of each record.
        const QLatin1StringView key(f.key.data(), qsizetype(f.key.size()));
        const QJsonValue value = object.value(key);
        try {
            if constexpr (!IsOptional<M>::value) {
                if (value.isUndefined())
                    throw DecodeError(QStringLiteral("required key is missing"));
                if (value.isNull())
                    throw DecodeError(QStringLiteral("required key is null"));
            }
            record.*(f.member) = Codec<M>::decode(value);
            if constexpr (
                std::is_same_v<
                    M,
                    QString> || std::is_same_v<M, std::optional<QString>> || std::is_same_v<M, SharedOptional<QString>>) {
                if (isNameKey(f.key))
                    capName(record.*(f.member));
            }
        } catch (DecodeError &e) {
            e.prependKey(QString(key));
            throw;
        }
    }

    static void capName(QString &text) { text = cappedText(plainName(std::move(text)), kMaxNameLength); }
    /// std::optional<QString> or SharedOptional<QString>.
    template<typename OptionalText>
    static void capName(OptionalText &text)
    {
        if (text)
            capName(*text);
    }

    template<typename M>
    static void encodeField(QJsonObject &object, const R &record, const Field<R, M> &f)
    {
        const M &member = record.*(f.member);
        if constexpr (IsOptional<M>::value) {
            if (!member)
                return;
        }
        object.insert(QString::fromUtf8(f.key.data(), qsizetype(f.key.size())), Codec<M>::encode(member));
    }
};

template<Record R>
struct Codec<R> : RecordCodec<R> {
};

// ---- entry points -----------------------------------------------------------------------

template<typename T>
T decode(const QJsonValue &value)
{
    return Codec<T>::decode(value);
}

/// Parses and decodes in one step; DecodeError on bytes that are not JSON or not a T.
template<typename T>
T decodeBytes(QByteArrayView bytes)
{
    return Codec<T>::decode(parse(bytes));
}

template<typename T>
QJsonValue encode(const T &value)
{
    return Codec<T>::encode(value);
}

/// Compact UTF-8 JSON of an object or array value.
template<typename T>
QByteArray encodeBytes(const T &value)
{
    const QJsonValue v = encode(value);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace ostrane::json

#define OSTRANE_JSON_FIELD_(Type, member) ::ostrane::json::field(#member, &Type::member)

/// Declares a record's members, each under its own name as JSON key. Place it in the
/// record's namespace, after the struct.
#define OSTRANE_JSON_RECORD(Type, ...)                                                                                 \
    [[maybe_unused]] inline auto ostraneJsonFields(const Type *)                                                       \
    {                                                                                                                  \
        return std::make_tuple(OSTRANE_FOR_EACH(OSTRANE_JSON_FIELD_, Type, __VA_ARGS__));                              \
    }

#define OSTRANE_JSON_ENUM_CASE_(Type, name)                                                                            \
    std::pair<Type, std::string_view>                                                                                  \
    {                                                                                                                  \
        Type::name, std::string_view(#name)                                                                            \
    }

/// Declares an enumeration whose raw JSON texts are exactly its case names. Where a raw text
/// differs, write ostraneJsonEnumTexts(const Type *) by hand, returning pairs of case and text.
#define OSTRANE_JSON_ENUM(Type, ...)                                                                                   \
    [[maybe_unused]] inline auto ostraneJsonEnumTexts(const Type *)                                                    \
    {                                                                                                                  \
        return std::array{OSTRANE_FOR_EACH(OSTRANE_JSON_ENUM_CASE_, Type, __VA_ARGS__)};                               \
    }

#pragma once

#include "foundation/json/JsonCodec.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The server's description of one AI feature that needs consent: what the person reads, the
/// labels of the two buttons, an optional sentence to affirm, and the processors involved.
/// Carried by a 403 "ai_permission_required" error and by the AI permissions listing.
struct AIDisclosure {
    QString scope;
    /// "account" for the whole account, "personal" for the signed-in person alone.
    QString kind;
    QString version;
    QString title;
    /// Paragraphs, shown in order.
    QList<QString> body;
    std::optional<QString> affirmation;
    QString accept;
    QString decline;
    /// Kept with the disclosure, never shown.
    QList<QString> processors;

    /// kind, a colon and scope: the key of a disclosure in lists and sheets.
    QString identity() const { return kind + u':' + scope; }

    bool operator==(const AIDisclosure &) const = default;
};
OSTRANE_JSON_RECORD(AIDisclosure, scope, kind, version, title, body, affirmation, accept, decline, processors)

inline size_t qHash(const AIDisclosure &d, size_t seed = 0)
{
    return qHashMulti(seed, d.scope, d.kind, d.version, d.title, d.body, d.affirmation.value_or(QString()),
                      d.affirmation.has_value(), d.accept, d.decline, d.processors);
}

} // namespace ostrane

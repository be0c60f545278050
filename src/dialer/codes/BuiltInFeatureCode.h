#pragma once

#include "dialer/codes/FeatureCodeAction.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// A star code the phone system answers from any phone of the account; identified by `code`.
/// Nothing here performs a code: the phone system does once it is dialled.
struct BuiltInFeatureCode {
    /// A star and two or three digits.
    QString code;
    QString name;
    /// How to use it, or what follows.
    QString detail;
    /// Absent for codes that need a further number or act on a call in progress.
    std::optional<FeatureCodeAction> action;
    bool operator==(const BuiltInFeatureCode &) const = default;
};

/// The 11 codes, in the order every reader keeps.
const QList<BuiltInFeatureCode> &builtInFeatureCodes();

} // namespace ostrane

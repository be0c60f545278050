#pragma once

#include <QRegularExpression>

/// The two number patterns the dialer's rules and the waiting callers share, each compiled once
/// for the program.
namespace ostrane {

/// ^(?:[2-9]11|933|988)$: an N11 service number (211 to 911), 933 or 988.
const QRegularExpression &specialNumberPattern();

/// ^\d{2,5}$: an internal extension, two to five decimal digits and nothing else.
const QRegularExpression &extensionNumberPattern();

/// Whether either pattern matches: an extension or a service number, no caller to call back.
/// A text too long for both is refused without running them (lists check thousands).
bool isExtensionOrSpecialNumber(QStringView number);

} // namespace ostrane

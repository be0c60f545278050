#pragma once

#include <QString>
#include <QStringView>

namespace ostrane {

/// The comparison key of a phone number: its decimal digits (as ASCII digits) in order, the last ten
/// of them when there are eleven or more. "+1 (415) 555-0123" and "415.555.0123" share a key;
/// a text without numerals has the empty key. Every match of two numbers compares these keys.
/// Pure; any thread.
QString numberKey(QStringView text);

/// numberKey() as one number, for lists that key thousands of numbers at once: two texts have
/// the same code exactly when they have the same key. Pure; any thread.
qint64 numberKeyCode(QStringView text);
/// The code of a key numberKey() gave.
qint64 codeOfNumberKey(QStringView key);

} // namespace ostrane

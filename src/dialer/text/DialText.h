#pragma once

#include <QString>
#include <QStringView>

namespace ostrane::Dialer {

/// The numeric characters of the text, in order, the last ten of them (all of them when there
/// are fewer): the key by which a dialed number is matched with the company's numbers.
/// Pure; any thread.
QString lastTenDigits(QStringView text);

} // namespace ostrane::Dialer

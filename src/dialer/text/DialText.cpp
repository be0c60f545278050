#include "dialer/text/DialText.h"

#include <QList>

#include <algorithm>

namespace ostrane::Dialer {

QString lastTenDigits(QStringView text)
{
    QList<char32_t> digits;
    for (const uint codePoint : text.toUcs4()) {
        if (QChar::isDigit(char32_t(codePoint)))
            digits.append(char32_t(codePoint));
    }
    const qsizetype keep = std::min<qsizetype>(digits.size(), 10);
    return QString::fromUcs4(digits.constData() + digits.size() - keep, keep);
}

} // namespace ostrane::Dialer

/*
 * Supplies the keypad's keys in reading order and the letters under them, both from fixed lists.
 */
#include "dialer/lists/DialKeys.h"

#include <QHash>

namespace ostrane {

QStringList DialKeys::keys()
{
    return {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs, u"*"_qs, u"0"_qs, u"#"_qs};
}

QString DialKeys::letters(const QString &key)
{
    // Built once, on first use; "1", "*", "#" and unknown keys have no row, so the lookup gives an
    // empty string.
    static const QHash<QString, QString> table{{u"2"_qs, u"ABC"_qs}, {u"3"_qs, u"DEF"_qs},  {u"4"_qs, u"GHI"_qs},
                                               {u"5"_qs, u"JKL"_qs}, {u"6"_qs, u"MNO"_qs},  {u"7"_qs, u"PQRS"_qs},
                                               {u"8"_qs, u"TUV"_qs}, {u"9"_qs, u"WXYZ"_qs}, {u"0"_qs, u"+"_qs}};
    return table.value(key);
}

} // namespace ostrane

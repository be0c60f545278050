/*
 * Flattens the sectioned transfer targets into one list of rows in the same order, and marks on
 * each row where its section starts and ends, so the grouping survives in a flat list.
 */
#include "phone/transfer/TransferRow.h"

namespace ostrane {

QList<TransferRow> TransferRow::rowsOf(const QList<Dialer::TransferSection> &sections,
                                       const QHash<QString, QString> &mailboxes, bool callHeld)
{
    using Kind = Dialer::TransferTarget::Kind;
    QList<TransferRow> rows;
    for (const Dialer::TransferSection &section : sections) {
        for (qsizetype i = 0; i < section.targets.size(); ++i) {
            const Dialer::TransferTarget &target = section.targets.at(i);
            TransferRow row;
            row.id = target.key;
            row.target = target;
            row.section = section.title;
            // A section with one target yields a row that is both first and last; an empty section
            // yields no row.
            row.first = i == 0;
            row.last = i == section.targets.size() - 1;
            if (target.kind == Kind::person)
                row.voicemail = mailboxes.value(target.number);
            row.talksFirst = !callHeld && (target.kind == Kind::person || target.kind == Kind::number);
            rows.append(row);
        }
    }
    return rows;
}

} // namespace ostrane

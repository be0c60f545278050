/*
 * Builds the rows for the conference line and the blocked numbers, plus the web address one
 * conference row can link to. An empty list doesn't leave a gap: a row with a hint takes the place
 * of the missing dial-in or blocked numbers. The functions keep no state, and the ids they give
 * are what SettingsPageState::activate matches when a button is used.
 */
#include "settings/sections/ListRows.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::ListRows {

using Row = SettingRowsModel::Row;
using Control = SettingRowsModel::Control;

// An empty QUrl means no link, and conference tests for just that. The domain is pasted into the
// text, so the parsed result is checked: an empty domain, a text strict parsing rejects, a missing
// host or a scheme other than https all give the empty QUrl.
QUrl numbersPage(const QString &linkDomain)
{
    QUrl url(u"https://"_qs + linkDomain + u"/phone-system/numbers"_qs, QUrl::StrictMode);
    if (linkDomain.isEmpty() || !url.isValid() || url.host().isEmpty() || url.scheme() != u"https")
        return {};
    return url;
}

QList<Row> conference(const ConferenceLine &line, const QUrl &numbersPage)
{
    QList<Row> rows;
    rows << Row{.id = QStringLiteral("extension"),
                .title = QStringLiteral("Extension"),
                .control = Control::Text,
                .controlText = u"Ext "_qs + line.extension};
    rows << Row{.id = QStringLiteral("participantPIN"),
                .title = QStringLiteral("Participant PIN"),
                .control = Control::Digits,
                .controlText = line.participant_pin,
                .identifier = QStringLiteral("participantPIN")};
    rows << Row{.id = QStringLiteral("hostPIN"),
                .title = QStringLiteral("Host PIN"),
                .control = Control::Digits,
                .controlText = line.host_pin,
                .identifier = QStringLiteral("hostPIN")};
    rows << Row{.id = QStringLiteral("resetPINs"),
                .title = QStringLiteral("Reset PINs"),
                .control = Control::Button,
                .controlText = u"Reset PINs…"_qs,
                .identifier = QStringLiteral("resetPINs")};
    // Either this loop adds a row for each number or the block below adds the single "noBridge"
    // row, never both.
    for (const ConferenceLine::BridgeNumber &bridge : line.bridge_numbers) {
        rows << Row{
            .id = u"bridge-"_qs + bridge.id, .title = QStringLiteral("Dial-in"), .line = line.dialInSentence(bridge)};
    }
    if (line.bridge_numbers.isEmpty()) {
        Row none{.id = QStringLiteral("noBridge"),
                 .title = QStringLiteral("Dial-in"),
                 .line = QStringLiteral("No number reaches the conference bridge yet. Route one in the quorvel.")};
        // The link is set only for a usable address, so a user without one still reads the
        // sentence but gets no control.
        if (!numbersPage.isEmpty()) {
            none.control = Control::Link;
            none.controlText = QStringLiteral("Numbers");
            none.link = numbersPage.toString();
        }
        rows << none;
    }
    // Menu keys are numbered by position to keep their ids distinct, starting with "menuKey-0". An
    // id therefore belongs to a place in the list and can pass to another key when the list
    // changes.
    for (qsizetype i = 0; i < line.menu_keys.size(); ++i) {
        rows << Row{.id = u"menuKey-"_qs + QString::number(i),
                    .title = QStringLiteral("Menu key"),
                    .line = ConferenceLine::menuKeysSentence(line.menu_keys.at(i))};
    }
    // The code and the extension are joined without a space because they are dialled in one go:
    // "*8" and "600" read "*8600". This row is added in every case, so it alone carries the last
    // flag.
    rows << Row{.id = QStringLiteral("featureCode"),
                .title = QStringLiteral("Feature code"),
                .line = u"From any phone on the account, dial "_qs + line.feature_code + line.extension + u'.',
                .last = true};
    return rows;
}

QList<Row> blocked(const QList<BlockedNumber> &blocked)
{
    QList<Row> rows;
    if (blocked.isEmpty()) {
        rows << Row{.id = QStringLiteral("noBlocked"),
                    .title = QStringLiteral("No blocked numbers"),
                    .line = QStringLiteral("Block a caller from Recent, Voicemail or here.")};
    }
    for (const BlockedNumber &entry : blocked) {
        // Digits alone go into the identifier, so the way a number is written doesn't affect it:
        // "555-0100" gives "unblock-5550100". The row's id uses the entry's id instead, which
        // activate looks up.
        QString digits;
        for (const QChar c : entry.phone_number) {
            if (c.isDigit())
                digits += c;
        }
        // A note takes precedence over the spam mark; with neither, the row has no second line.
        std::optional<QString> line = entry.note;
        if (!line && entry.spam)
            line = QStringLiteral("Marked as spam");
        // Two blocks of one id are one row: the first keeps it.
        const QString id = u"blocked-"_qs + entry.id;
        if (std::any_of(rows.cbegin(), rows.cend(), [&id](const Row &row) { return row.id == id; }))
            continue;
        rows << Row{.id = id,
                    .title = formatPhoneNumber(entry.phone_number),
                    .line = line,
                    .control = Control::Button,
                    .controlText = QStringLiteral("Unblock"),
                    .identifier = u"unblock-"_qs + digits};
    }
    // Added whether or not numbers are blocked, so the list is never empty and this row is always
    // its last.
    rows << Row{.id = QStringLiteral("blockNumber"),
                .title = QStringLiteral("Block a number"),
                .line = QStringLiteral("Calls and faxes from it are hung up."),
                .control = Control::PrimaryButton,
                .controlText = u"Block a number…"_qs,
                .identifier = QStringLiteral("blockNumber"),
                .last = true};
    return rows;
}

} // namespace ostrane::ListRows

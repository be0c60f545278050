/*
 * Turns vCard text into cards in one pass: unfoldedLines() restores the logical lines, and
 * readVCardText() walks them with at most one open card, started by BEGIN and added to the result
 * by END. N only fills structuredName, which END uses if FN gave no name, so the order of the two
 * does not matter. Lines outside a card and unknown properties are ignored, and a card that never
 * reaches END is dropped.
 */
#include "platform/addressbook/VCardText.h"

#include <QStringList>

#include <optional>

namespace ostrane {

namespace {

/// Undoes the escapes of a vCard value: "\n", "\,", "\;" and "\\".
QString unescapedValue(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // An escaped character other than "n" stands for itself, so "a\,b" becomes "a,b". A lone
        // backslash at the very end has nothing to escape and is kept.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else {
            text.append(value[i]);
        }
    }
    return text;
}

/// Splits a structured value at the ";" that are not escaped.
QStringList components(QStringView value)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            // Steps over the escaped character, so "Acme\; Co;Sales" splits into "Acme; Co" and
            // "Sales". Unescaping has to wait until after the split, or both semicolons would look
            // alike.
            ++i;
        } else if (value[i] == u';') {
            parts.append(unescapedValue(value.mid(start, i - start)).trimmed());
            start = i + 1;
        }
    }
    parts.append(unescapedValue(value.mid(start)).trimmed());
    return parts;
}

/// Joins folded lines: a line break followed by a blank or a tab continues the line.
QStringList unfoldedLines(const QString &text)
{
    QStringList lines;
    for (const QString &raw : text.split(u'\n')) {
        QString line = raw;
        // The carriage return of a CRLF ending goes first, or it would end up inside the value
        // when the next line is joined on.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the one leading blank or tab is dropped; further blanks belong to the value. A
        // first line that starts with a blank has nothing to continue and stands alone.
        if (!lines.isEmpty() && (line.startsWith(u' ') || line.startsWith(u'\t')))
            lines.last().append(QStringView(line).mid(1));
        else
            lines.append(line);
    }
    return lines;
}

} // namespace

QList<AddressBookCard> readVCardText(const QString &text)
{
    QList<AddressBookCard> cards;
    std::optional<AddressBookCard> card;
    QString structuredName;
    for (const QString &line : unfoldedLines(text)) {
        const qsizetype colon = line.indexOf(u':');
        // Skips lines without a colon and lines with no property name before it.
        if (colon <= 0)
            continue;
        // "item1.TEL;TYPE=cell:…": the group before the dot and the parameters after ";" go.
        QString property = line.left(colon).section(u';', 0, 0).toUpper();
        property = property.section(u'.', -1);
        // A view into line, valid only within this iteration; what the card keeps is copied out by
        // the helpers.
        const QStringView value = QStringView(line).mid(colon + 1);
        if (property == u"BEGIN" && value.compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            // A BEGIN while a card is still open discards the unfinished card.
            card = AddressBookCard{};
            structuredName.clear();
        } else if (!card) {
            continue;
        } else if (property == u"END") {
            if (card->fullName.isEmpty())
                card->fullName = structuredName;
            cards.append(*card);
            card.reset();
        } else if (property == u"UID") {
            card->id = unescapedValue(value).trimmed();
        } else if (property == u"FN") {
            card->fullName = unescapedValue(value).trimmed();
        } else if (property == u"N") {
            const QStringList parts = components(value);
            // Family;Given;Additional;Prefix;Suffix → "Given Family".
            QStringList shown;
            if (parts.size() > 1 && !parts[1].isEmpty())
                shown << parts[1];
            if (!parts.isEmpty() && !parts[0].isEmpty())
                shown << parts[0];
            // "Doe;Jane;;;" gives "Jane Doe" and "Doe;;;;" gives "Doe", since an empty part adds
            // no blank.
            structuredName = shown.join(u' ');
        } else if (property == u"ORG") {
            // Only the first component is kept: "Acme;Sales" gives "Acme".
            card->organization = components(value).value(0);
        } else if (property == u"TEL") {
            QString number = unescapedValue(value).trimmed();
            // A number may be written as a URI: "tel:+15550100" is stored as "+15550100".
            if (number.startsWith(u"tel:", Qt::CaseInsensitive))
                number = number.mid(4);
            card->phoneNumbers.append(number);
        }
    }
    return cards;
}

} // namespace ostrane

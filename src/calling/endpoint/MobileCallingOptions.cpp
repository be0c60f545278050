/*
 * Picks the text that names a phone line from its display name and the length of its number.
 */
#include "calling/endpoint/MobileCallingOptions.h"

#include <QTextBoundaryFinder>

namespace ostrane {

namespace {

// Characters as a person counts them: grapheme clusters.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QString MobileCallingOptions::Line::label() const
{
    // Up to six characters are shown, as in "Extension 101"; a seven-character number is left out.
    // A name equal to the number counts as no name.
    const bool longNumber = graphemeCount(number) > 6;
    if (!display_name.isEmpty() && display_name != number)
        return longNumber ? display_name : display_name + QStringLiteral(" · ") + number;
    return longNumber ? QStringLiteral("Phone line") : QStringLiteral("Extension ") + number;
}

} // namespace ostrane

#include "foundation/core/FirstCharacters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ostrane {

QString firstCharacters(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    // The boundary finder reads the whole text it is given before it finds the first boundary (a
    // megabyte pasted into a field of 100 characters: milliseconds), so it reads a head of the
    // text, grown while it holds too few characters. A boundary inside the head is one of the
    // whole text (a character's end depends on what comes before it and on the one after); the
    // head's own end is not, unless it is the text's.
    for (qsizetype head = std::min(text.size(), count * 4 + 16);; head = std::min(text.size(), head * 2)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), head);
        qsizetype seen = 0;
        qsizetype end = 0;
        while ((end = finder.toNextBoundary()) != -1) {
            if (end == head && head < text.size())
                break;
            if (++seen == count)
                return text.left(end);
        }
        if (head == text.size())
            return text;
    }
}

} // namespace ostrane

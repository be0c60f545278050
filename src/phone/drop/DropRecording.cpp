/*
 * Turns audio files and the picker's current choice into finished rows. rows() has make() build
 * one for each file and then sorts them by the name shown, so files without a name sort as
 * "Untitled".
 */
#include "phone/drop/DropRecording.h"

#include "calling/words/CallBarWords.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace ostrane {

QString DropRecording::shownName(const AudioFile &file)
{
    return file.name.isEmpty() ? QStringLiteral("Untitled") : file.name;
}

DropRecording DropRecording::make(const AudioFile &file, const Choice &choice)
{
    DropRecording row;
    row.id = file.id;
    row.name = shownName(file);
    row.phoneAudio = file.hasPhoneAudio();
    // Missing phone audio wins over a known length; a file with phone audio but no length leaves
    // the text empty.
    if (!row.phoneAudio)
        row.trailing = QStringLiteral("No phone audio");
    else if (file.duration_seconds)
        row.trailing = CallBarWords::elapsed(*file.duration_seconds);
    // The empty test keeps a file with an empty id from matching when nothing is chosen.
    row.chosen = !choice.chosen.isEmpty() && choice.chosen == file.id;
    // While the answer is awaited, `preparing` and `offersDrop` are both true.
    row.preparing = row.chosen && !choice.ready && !choice.problem;
    row.offersDrop = row.chosen && !choice.problem;
    return row;
}

QList<DropRecording> DropRecording::rows(const QList<AudioFile> &files, const Choice &choice)
{
    // The C locale compares code units alone; the order people know wants a language's.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // With numeric mode "Take 2" comes before "Take 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<DropRecording> rows;
    rows.reserve(files.size());
    for (const AudioFile &file : files)
        rows.append(make(file, choice));
    std::stable_sort(rows.begin(), rows.end(), [&collator](const DropRecording &a, const DropRecording &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return rows;
}

} // namespace ostrane

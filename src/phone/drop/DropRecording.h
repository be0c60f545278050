#pragma once

#include "calling/endpoint/AudioFile.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One row of the voicemail-drop picker: an audio file of the account as the row reads, with
/// the picker's choice folded in. Pure.
struct DropRecording {
    /// Where the picker's choice stands.
    struct Choice {
        /// The chosen file's id; empty while nothing is chosen.
        QString chosen;
        /// The chosen file has been prepared for this call.
        bool ready = false;
        /// Preparing the chosen file failed.
        bool problem = false;
    };

    QString id;
    /// The file's name, "Untitled" when it has none.
    QString name;
    /// "No phone audio", the length ("1:15"), or empty.
    QString trailing;
    bool phoneAudio = false;
    bool chosen = false;
    /// Chosen, and neither the prepared drop nor a problem has come back yet.
    bool preparing = false;
    /// Chosen and no problem: the row offers "Drop".
    bool offersDrop = false;

    bool operator==(const DropRecording &) const = default;

    /// The shown name of a file.
    static QString shownName(const AudioFile &file);
    static DropRecording make(const AudioFile &file, const Choice &choice);
    /// Every file as a row, by shown name (case-insensitive, digits by their value); the
    /// server's order stays in the files.
    static QList<DropRecording> rows(const QList<AudioFile> &files, const Choice &choice);
};

} // namespace ostrane

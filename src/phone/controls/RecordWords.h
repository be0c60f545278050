#pragma once

#include "coordinator/Recording.h"

#include <QString>

namespace ostrane {

/// What the recording control of a call offers, from the recording state the coordinator keeps
/// for it: nothing, a spinner while a change is on its way, a record button, or the menu of a
/// running recording. Pure.
struct RecordWords {
    enum class Form { none, pending, record, menu };

    Form form = Form::none;
    /// The menu's title: "Recording", or "Paused".
    QString title;
    /// The menu's first item: "Pause recording" or "Resume recording", and the word it sends.
    QString toggleTitle;
    QString toggleAction;
    /// "Stop recording" asks first: a recording stopped now cannot start again on this call.
    bool stopAsks = false;

    static RecordWords make(const coordinator::Recording &recording);

    bool operator==(const RecordWords &) const = default;
};

} // namespace ostrane

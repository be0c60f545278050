/*
 * Reduces a call's recording state to one form by testing the cases in order, where the first
 * match returns and leaves the later fields at their defaults.
 */
#include "phone/controls/RecordWords.h"

namespace ostrane {

RecordWords RecordWords::make(const coordinator::Recording &recording)
{
    RecordWords reading;
    const auto &view = recording.view;
    if (!view || !view->shown)
        return reading;
    if (recording.pending) {
        reading.form = Form::pending;
        return reading;
    }
    const bool recordingNow = view->recording == true;
    if (recordingNow && view->can_change == true) {
        const bool paused = view->paused == true;
        reading.form = Form::menu;
        reading.title = paused ? QStringLiteral("Paused") : QStringLiteral("Recording");
        reading.toggleTitle = paused ? QStringLiteral("Resume recording") : QStringLiteral("Pause recording");
        reading.toggleAction = paused ? QStringLiteral("resume") : QStringLiteral("pause");
        reading.stopAsks = view->can_restart == false;
        return reading;
    }
    // A running recording that cannot be changed falls through to here and gets no control, even
    // when can_start is true.
    if (view->can_start == true && !recordingNow)
        reading.form = Form::record;
    return reading;
}

} // namespace ostrane

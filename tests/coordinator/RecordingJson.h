#pragma once

#include <QJsonObject>

namespace ostrane::test {

/// A call's recording state as the server sends it.
inline QJsonObject recordingJson(bool recording, bool paused = false)
{
    return QJsonObject{{u"shown"_qs, true},       {u"recording"_qs, recording}, {u"paused"_qs, paused},
                       {u"can_change"_qs, true},  {u"started_by_me"_qs, false}, {u"can_start"_qs, false},
                       {u"can_restart"_qs, false}};
}

} // namespace ostrane::test

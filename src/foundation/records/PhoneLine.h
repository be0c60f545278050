#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/records/Target.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One desk phone registered on a line; identified by `id`.
struct LineDevice {
    QString id;
    qint64 slot_number = 0;
    QString label;
    std::optional<QString> type;
    std::optional<QString> manufacturer;
    QString model;

    /// Manufacturer and model joined with one blank; the model alone when the manufacturer is
    /// absent (an empty manufacturer still takes its place).
    QString productName() const;

    bool operator==(const LineDevice &) const = default;
};
OSTRANE_JSON_RECORD(LineDevice, id, slot_number, label, type, manufacturer, model)

inline size_t qHash(const LineDevice &device, size_t seed = 0)
{
    return json::hashFields(device, seed);
}

/// One forwarding rule; encodes with absent members left out.
struct ForwardRuleValue {
    bool enabled = false;
    std::optional<Target> target;
    /// Whoever picks up the forwarded call must press 1 to accept it.
    std::optional<bool> confirm;
    bool operator==(const ForwardRuleValue &) const = default;
};
OSTRANE_JSON_RECORD(ForwardRuleValue, enabled, target, confirm)

/// The four forwarding rules of a line; all four are required.
struct Forwards {
    /// Every call; while it is on, the other rules wait.
    ForwardRuleValue always;
    /// After the line has rung for its ring time.
    ForwardRuleValue no_answer;
    ForwardRuleValue busy;
    /// When the line cannot be reached.
    ForwardRuleValue offline;
    bool operator==(const Forwards &) const = default;
};
OSTRANE_JSON_RECORD(Forwards, always, no_answer, busy, offline)

/// One phone line (extension) with its settings; the user's own comes from `me/extension`.
/// Identified by `id`. Absent lists stay absent, apart from empty ones; readers treat absent
/// `devices` as none. Dates stay the server's text.
struct PhoneLine {
    QString id;
    std::optional<QString> number;
    QString display_name;
    std::optional<QString> display_name_override;
    bool voicemail_enabled = false;
    std::optional<QString> voicemail_id;
    /// The account number used as caller ID on outgoing calls.
    std::optional<QString> outgoing_did_id;
    Forwards personal_forward;
    /// Ring time before voicemail or forwarding takes the call.
    std::optional<qint64> ring_seconds;
    bool dnd = false;
    std::optional<bool> call_waiting;
    bool record_inbound = false;
    bool record_outbound = false;
    /// Calls between extensions.
    bool record_local = false;
    bool recording_managed_by_company = false;
    bool recording_override = false;
    QString fs_state;
    std::optional<QString> configured_emergency_number;
    std::optional<QString> e911_site_id;
    std::optional<QString> emergency_address;
    std::optional<bool> sip_registered;
    std::optional<QString> sip_registration_checked_at;
    std::optional<QString> sip_last_seen_at;
    std::optional<QList<QString>> rings_apps;
    std::optional<QString> person_id;
    std::optional<QList<LineDevice>> devices;
    bool operator==(const PhoneLine &) const = default;
};
OSTRANE_JSON_RECORD(PhoneLine, id, number, display_name, display_name_override, voicemail_enabled, voicemail_id,
                    outgoing_did_id, personal_forward, ring_seconds, dnd, call_waiting, record_inbound, record_outbound,
                    record_local, recording_managed_by_company, recording_override, fs_state,
                    configured_emergency_number, e911_site_id, emergency_address, sip_registered,
                    sip_registration_checked_at, sip_last_seen_at, rings_apps, person_id, devices)

} // namespace ostrane

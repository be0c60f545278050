#include "foundation/records/RoutingTarget.h"

namespace ostrane {

QString targetKindTitle(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("Extension");
    case TargetKind::ringGroup:
        return QStringLiteral("Ring group");
    case TargetKind::queue:
        return QStringLiteral("Call queue");
    case TargetKind::autoAttendant:
        return QStringLiteral("Auto attendant");
    case TargetKind::voicemail:
        return QStringLiteral("Voicemail");
    case TargetKind::callFlow:
        return QStringLiteral("Call flow");
    case TargetKind::phoneNumber:
        return QStringLiteral("Phone number");
    case TargetKind::sipTrunk:
        return QStringLiteral("SIP trunk");
    case TargetKind::callbackList:
        return QStringLiteral("Callback list");
    }
    return {};
}

QString targetKindWord(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("extension");
    case TargetKind::ringGroup:
        return QStringLiteral("ring_group");
    case TargetKind::queue:
        return QStringLiteral("queue");
    case TargetKind::autoAttendant:
        return QStringLiteral("auto_attendant");
    case TargetKind::voicemail:
        return QStringLiteral("voicemail");
    case TargetKind::callFlow:
        return QStringLiteral("call_flow");
    case TargetKind::phoneNumber:
        return QStringLiteral("phone_number");
    case TargetKind::sipTrunk:
        return QStringLiteral("sip_trunk");
    case TargetKind::callbackList:
        return QStringLiteral("callback_list");
    }
    return {};
}

RoutingEntry RoutingEntry::from(const RoutingResource &resource, TargetKind kind)
{
    QString name = resource.name ? *resource.name
        : resource.display_name  ? *resource.display_name
        : resource.number        ? *resource.number
                                 : targetKindTitle(kind);
    return RoutingEntry{.kind = kind,
                        .id = resource.id,
                        .name = std::move(name),
                        .number = resource.number,
                        .shared = resource.shared.value_or(true)};
}

QString RoutingEntry::key() const
{
    return targetKindWord(kind) + u':' + id;
}

} // namespace ostrane

/*
 * Builds the entries of the sound pop-ups and translates between their text values and the
 * optional settings. The values are asymmetric: for a device "" means no setting, while for the
 * ring output "same" means no setting and "" is a stored value. Lists are built as PopUpChoice and
 * turned into variant maps by forViews at the end.
 */
#include "phone/audio/SoundChoices.h"

#include "calling/audio/Ringtone.h"

#include <QVariantMap>

namespace ostrane {

namespace {

bool isListed(const QList<AudioDevice> &devices, const QString &id)
{
    return std::any_of(devices.cbegin(), devices.cend(), [&](const AudioDevice &device) { return device.id == id; });
}

} // namespace

QList<AudioDevice> SoundChoices::listed(const std::optional<AudioDevices> &devices, AudioDeviceKind kind)
{
    if (!devices)
        return {};
    return kind == AudioDeviceKind::input ? devices->inputs : devices->outputs;
}

QVariantList SoundChoices::picker(const std::optional<AudioDevices> &devices, AudioDeviceKind kind)
{
    return forViews(SoundChoices::devices(listed(devices, kind), QStringLiteral("System default")));
}

QList<PopUpChoice> SoundChoices::devices(const QList<AudioDevice> &devices, const QString &none)
{
    QList<PopUpChoice> choices{{QString(), none, std::nullopt, false}};
    for (const AudioDevice &device : devices)
        choices.append({device.id, device.name, std::nullopt, false});
    return choices;
}

QString SoundChoices::deviceValue(const QList<AudioDevice> &devices, const std::optional<QString> &selection)
{
    // An unplugged device falls back to "", so the pop-up always has a matching entry.
    return selection && isListed(devices, *selection) ? *selection : QString();
}

std::optional<QString> SoundChoices::chosenDevice(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

QList<PopUpChoice> SoundChoices::ringOutputs(const QList<AudioDevice> &outputs)
{
    QList<PopUpChoice> choices{{sameAsSpeaker(), QStringLiteral("Same as speaker"), std::nullopt, false}};
    // Two fixed entries come before the devices, so three outputs give five choices.
    return choices + devices(outputs, QStringLiteral("System default"));
}

QString SoundChoices::ringValue(const QList<AudioDevice> &outputs, const std::optional<QString> &ring)
{
    // A stored "" takes the deviceValue path and comes back as "", so "System default" survives
    // saving and reading.
    return ring ? deviceValue(outputs, ring) : sameAsSpeaker();
}

std::optional<QString> SoundChoices::ringSetting(const QString &value)
{
    // Unlike chosenDevice, keeps "" as a real value; dropping it would turn "System default" into
    // "Same as speaker".
    return value == sameAsSpeaker() ? std::nullopt : std::optional(value);
}

QList<PopUpChoice> SoundChoices::ringtones()
{
    QList<PopUpChoice> choices;
    // The outer loop sets the order of the sections, the inner one keeps the catalogue's order
    // within each. A ringtone whose group is not in groups() is left out.
    for (const Ringtone::Group group : Ringtone::groups()) {
        for (const Ringtone &ringtone : Ringtone::catalogue()) {
            if (ringtone.group == group)
                choices.append({ringtone.id, ringtone.name, Ringtone::groupName(group), false});
        }
    }
    return choices;
}

QString SoundChoices::ringtoneValue(const std::optional<QString> &ringtone)
{
    return ringtone.value_or(QStringLiteral("front-desk"));
}

QVariantList SoundChoices::forViews(const QList<PopUpChoice> &choices)
{
    QVariantList list;
    for (const PopUpChoice &choice : choices) {
        QVariantMap entry{{QStringLiteral("value"), choice.value}, {QStringLiteral("title"), choice.title}};
        // The optional keys are left out rather than set empty, so a plain entry has only value
        // and title.
        if (choice.section)
            entry.insert(QStringLiteral("section"), *choice.section);
        if (choice.disabled)
            entry.insert(QStringLiteral("disabled"), true);
        list.append(entry);
    }
    return list;
}

} // namespace ostrane

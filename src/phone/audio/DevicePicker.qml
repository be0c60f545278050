import QtQuick
import Ostrane.Ui

// The pop-up list of one kind of audio device: the system-default entry, then the devices.
// `choices` and `selection` come from the host's state (SoundChoices); a choice is reported
// as its value ("" for the system default) and the picker shows what the host passes next.
PopUpButton {
    id: root

    property string title

    signal choose(string value)

    objectName: "pick" + title.replace(/ /g, "")
    name: title
    onChosen: value => root.choose(value)
}

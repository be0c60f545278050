import QtQuick
import Ostrane.Ui

// Initials on a disc, coloured from the name.
Rectangle {
    id: root

    property string name
    property real size: 32

    width: size
    height: size
    radius: size / 2
    color: AvatarColors.background(name, Theme.dark)
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: AvatarColors.text(root.name)
        font: TypeScale.system(root.size * 0.36, Font.DemiBold)
        color: AvatarColors.foreground(root.name, root.Theme.dark)
        textFormat: Text.PlainText
    }
}

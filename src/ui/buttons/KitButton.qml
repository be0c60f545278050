import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// What every washed kit button shares: the wash, the shrink while pressed, the dimmed disabled
// look, the focus ring while the keyboard is on it, and a hit area that is the button's shape rather than its bounding box.
T.Button {
    id: control

    property color fill: "transparent"
    property color tint: Theme.ink
    property real radius: 8
    property color borderColor: "transparent"
    // The ring shows while the keyboard is on the button (Tab); a view whose keyboard starts on
    // a button shows it from the start.
    property bool focusShown: visualFocus

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: WashRule.opacity(enabled)
    scale: WashRule.scale(enabled, pressed)
    containmentMask: background
    // Return and Enter press the button that has the keyboard, as Space does.
    Keys.onReturnPressed: event => control.pressByKey(event)
    Keys.onEnterPressed: event => control.pressByKey(event)
    Behavior on scale {
        enabled: !control.Theme.reduceMotion
        NumberAnimation { duration: WashRule.animationMs; easing.type: Easing.OutCubic }
    }

    function pressByKey(event: KeyEvent) {
        event.accepted = control.enabled;
        if (!control.enabled)
            return;
        if (control.checkable)
            control.toggle();
        control.clicked();
    }

    background: Washed {
        fill: control.fill
        tint: control.tint
        radius: control.radius
        borderColor: control.borderColor
        pressed: control.pressed
        hovering: control.hovered

        FocusRing {
            anchors.fill: parent
            controlRadius: control.radius
            shown: control.focusShown
        }
    }
}

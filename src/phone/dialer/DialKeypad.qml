pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Dialer
import Ostrane.Phone

// The dial keypad under the dial field: twelve keys of `keySize` points (64 unless a short
// pane asks for smaller ones), three to a row. A key reports its text through `key`; holding
// "0" for half a second reports "+".
Item {
    id: root

    property real keySize: 64

    signal key(string text)

    objectName: "dialKeypad"
    implicitWidth: grid.implicitWidth
    implicitHeight: root.heightAt(root.keySize)

    // The keypad's height with keys of `size` points: four rows, and 8 points above and below.
    function heightAt(size: real): real {
        return 4 * size + 3 * root.rowSpacingAt(size) + 16;
    }
    function rowSpacingAt(size: real): real {
        return Math.round(size * 0.19);
    }

    Grid {
        id: grid
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        columns: 3
        columnSpacing: Math.round(root.keySize * 0.34)
        rowSpacing: root.rowSpacingAt(root.keySize)

        Repeater {
            model: DialKeys.keys
            DialKey {
                id: dialKey
                required property string modelData
                objectName: "dial" + modelData
                key: modelData
                letters: DialKeys.letters(modelData)
                size: root.keySize
                // The dial field keeps the keyboard while keys are clicked.
                focusPolicy: Qt.NoFocus
                // A press held into a "+" sends nothing more when it ends.
                property bool held: false
                onPressed: held = false
                onClicked: {
                    if (!held)
                        root.key(modelData);
                }

                Timer {
                    interval: 500
                    running: dialKey.pressed && dialKey.modelData === "0"
                    onTriggered: {
                        dialKey.held = true;
                        root.key("+");
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The page of one call: header with its actions, the recording card, and the transcript column
// beside the analysis rail (the rail only when the split is 900 points wide or more).
Item {
    id: view

    required property TranscriptPageState page

    signal close()

    readonly property bool wide: split.width >= 900

    objectName: "callPage"
    Component.onCompleted: view.page.start()

    Shortcut {
        sequence: "Ctrl+["
        onActivated: view.close()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageFill
    }

    StateNote {
        visible: view.page.refused
        anchors.centerIn: parent
        symbol: "headphones"
        title: "Your company doesn’t let you listen to this call."
        line: "Owners and administrators choose who can listen in Company settings."
        PillButton {
            text: "Back to Calls"
            compact: true
            onClicked: view.close()
        }
    }

    // Short of height, the page scrolls as a whole rather than squeezing the transcript: its
    // card keeps room for several lines, and scrolled to its end the page still shows the
    // player's controls above them. The wheel over the lines takes the page there first.
    KeyboardFlickable {
        id: scroller
        objectName: "callPageScroll"
        visible: !view.page.refused
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight + content.anchors.topMargin + content.anchors.bottomMargin)

        ColumnLayout {
            id: content
            anchors { fill: parent; leftMargin: 24; rightMargin: 24; topMargin: 14; bottomMargin: 24 }
            spacing: 20

            PageHeaderRow {
                page: view.page
                Layout.fillWidth: true
                onClose: view.close()
            }

            ContinuousRectangle {
                objectName: "recordingCard"
                radius: 14
                color: Theme.cardFill
                borderColor: Theme.hairline
                Layout.fillWidth: true
                implicitHeight: bar.implicitHeight + 34
                Accessible.name: "Recording"
                PlayerBar {
                    id: bar
                    page: view.page
                    anchors { fill: parent; leftMargin: 22; rightMargin: 22; topMargin: 18; bottomMargin: 16 }
                }
            }

            RowLayout {
                id: split
                spacing: 20
                Layout.fillWidth: true
                Layout.fillHeight: true
                // The column's header and about four lines of the transcript.
                Layout.minimumHeight: 300

                ContinuousRectangle {
                    objectName: "transcriptPanel"
                    radius: 14
                    color: Theme.cardFill
                    borderColor: Theme.hairline
                    clip: true
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    TranscriptColumn {
                        anchors { fill: parent; margins: 1 }
                        page: view.page
                        tabbed: !view.wide && view.page.hasTranscript
                        // Scrolled to its end the page shows all of the transcript's card; until
                        // then the wheel over the lines moves the page.
                        linesScroll: scroller.atYEnd
                    }
                }

                ContinuousRectangle {
                    objectName: "analysisPanel"
                    visible: view.wide && view.page.hasTranscript
                    radius: 14
                    color: Theme.cardFill
                    borderColor: Theme.hairline
                    Layout.preferredWidth: 380
                    Layout.fillHeight: true
                    Controls.ScrollView {
                        objectName: "analysisRail"
                        anchors { fill: parent; margins: 1 }
                        contentWidth: availableWidth
                        clip: true
                        AnalysisRail {
                            page: view.page
                            x: 22
                            y: 22
                            width: parent.width - 44
                        }
                    }
                }
            }
        }
    }

    DeleteTranscriptAlert {
        page: view.page
        anchors.centerIn: parent
    }
}

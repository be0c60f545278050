import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The layouts below are built by a Loader and read this file's ids, which Qt 6.4 cannot
// express as a bound component.
// qmllint disable unqualified

// The transcript column: a header row (tabs or "Transcript", the note, find in the call and
// the layout choice) over the summary tab, a loading line, a load error, a status message or
// the transcript lines.
ColumnLayout {
    id: column

    required property TranscriptPageState page
    required property bool tabbed
    /// Whether the wheel scrolls the transcript's lines (else the page around them).
    property bool linesScroll: true

    readonly property bool summaryShowing: tabbed && page.showSummary

    spacing: 0

    // The header row: the tabs or the title, the note, and (for a done transcript outside the
    // summary) find in the call and the layout choice at the trailing end; 10 points between
    // them, at least 8 more before find. Placed by hand: a RowLayout whose items appear with the
    // transcript was left unarranged, every item at its leading edge.
    Item {
        id: header

        readonly property real spacing: 10
        readonly property Item leading: column.tabbed ? tabs : heading
        readonly property real noteX: leading.x + leading.implicitWidth + spacing
        readonly property real trailingEnd: width - 20
        readonly property real findEnd: layoutToggle.visible ? layoutToggle.x - spacing : trailingEnd
        /// Room for find after the note (or the title) and the 8-point gap.
        readonly property real findRoom: findEnd - (note.visible ? noteX + note.implicitWidth : noteX - spacing)
                                         - 2 * spacing - 8

        objectName: "transcriptHeader"
        implicitHeight: 52
        Layout.fillWidth: true

        Row {
            id: tabs
            objectName: "pageTabs"
            visible: column.tabbed
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Chip {
                objectName: "callPageTab-transcript"
                text: "Transcript"
                selected: !column.page.showSummary
                onClicked: column.page.showSummary = false
            }
            Chip {
                objectName: "callPageTab-summary"
                text: "Summary"
                selected: column.page.showSummary
                onClicked: column.page.showSummary = true
            }
        }
        Text {
            id: heading
            objectName: "transcriptHeading"
            visible: !column.tabbed
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "Transcript"
            font: TypeScale.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            id: note
            objectName: "transcriptNote"
            visible: column.page.note !== "" && !column.summaryShowing
            x: header.noteX
            anchors.verticalCenter: parent.verticalCenter
            // Whole while find can give way; cut only when find is down to its least.
            width: Math.min(implicitWidth, implicitWidth + header.findRoom - find.leastWidth)
            text: column.page.note
            font: TypeScale.system(12.5)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        InputCapsule {
            id: find
            objectName: "findCapsule"
            visible: column.page.isDone && !column.summaryShowing
            symbol: "magnifyingglass"
            // The field keeps 110 points, and the count and its buttons their own room.
            readonly property real leastWidth: 20 + 12.5 + 7 + 110
                                               + (column.page.find.query !== "" ? 7 + matchCount.implicitWidth + 3 * (7 + 20) : 0)
            width: Math.max(leastWidth, Math.min(300, header.findRoom))
            height: 30
            x: header.findEnd - width
            anchors.verticalCenter: parent.verticalCenter
            PlainTextField {
                objectName: "findInCall"
                placeholderText: "Find in this call"
                maximumCharacters: 100
                text: column.page.find.query
                Accessible.name: "Find in this call"
                Layout.fillWidth: true
                Layout.minimumWidth: 110
                onTextEdited: column.page.find.query = text
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ShiftModifier)
                        column.page.find.previousMatch()
                    else
                        column.page.find.nextMatch()
                }
                Keys.onEnterPressed: column.page.find.nextMatch()
                Keys.onEscapePressed: event => {
                    event.accepted = column.page.find.query !== ""
                    column.page.find.clearSearch()
                }
            }
            Text {
                id: matchCount
                objectName: "matchCount"
                visible: column.page.find.query !== ""
                text: column.page.find.matchCountText
                font: TypeScale.monospacedDigits(TypeScale.system(11.5))
                color: Theme.inkSoft
                rightPadding: 2
            }
            FindButton { objectName: "Previous match"; visible: column.page.find.query !== ""; symbol: "chevron.up"; onClicked: column.page.find.previousMatch() }
            FindButton { objectName: "Next match"; visible: column.page.find.query !== ""; symbol: "chevron.down"; onClicked: column.page.find.nextMatch() }
            FindButton { objectName: "Clear search"; visible: column.page.find.query !== ""; symbol: "xmark"; onClicked: column.page.find.clearSearch() }
        }
        Row {
            id: layoutToggle
            objectName: "transcriptLayout"
            visible: column.page.isDone && !column.summaryShowing
            x: header.trailingEnd - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Accessible.role: Accessible.Grouping
            Accessible.name: "Transcript layout"
            Chip {
                objectName: "layout-script"
                text: "Script"
                selected: column.page.layout !== "chat"
                onClicked: column.page.layout = "script"
            }
            Chip {
                objectName: "layout-chat"
                text: "Chat"
                selected: column.page.layout === "chat"
                onClicked: column.page.layout = "chat"
            }
        }
    }
    Rectangle {
        color: Theme.hairline
        Layout.fillWidth: true
        Layout.preferredHeight: 1
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Controls.ScrollView {
            objectName: "analysisRail"
            visible: column.summaryShowing
            anchors.fill: parent
            contentWidth: availableWidth
            AnalysisRail {
                page: column.page
                x: 22
                y: 22
                width: parent.width - 44
            }
        }
        Row {
            visible: !column.summaryShowing && !column.page.loaded
            anchors.centerIn: parent
            spacing: 10
            Spinner { size: 16; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Loading the transcript…"; color: Theme.inkSoft; font: TypeScale.system(13.5) }
        }
        StateNote {
            visible: !column.summaryShowing && column.page.loaded && column.page.error !== "" && !column.page.hasTranscript
            anchors.centerIn: parent
            symbol: "exclamationmark.triangle"
            title: "Couldn’t load the transcript"
            line: column.page.error
            danger: true
            PillButton {
                text: "Try again"
                compact: true
                onClicked: column.page.reload()
            }
        }
        Text {
            objectName: "transcriptStatus"
            visible: !column.summaryShowing && column.page.loaded && !column.page.isDone
                     && !(column.page.error !== "" && !column.page.hasTranscript)
            x: 20
            y: 20
            width: parent.width - 40
            text: column.page.statusText
            font: TypeScale.system(13.5)
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Loader {
            active: !column.summaryShowing && column.page.loaded && column.page.isDone
            anchors.fill: parent
            sourceComponent: TranscriptLines {
                page: column.page
                wheelScrolls: column.linesScroll
            }
        }
    }
}

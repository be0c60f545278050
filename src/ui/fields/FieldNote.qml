import QtQuick
import Ostrane.Ui

// What a field's limit left out ("Only the first 200 characters were kept."): a line in the
// amber of the kit's notes, as the dial field's hint line says its own cut.
Text {
    objectName: "fieldNote"
    font: TypeScale.weighted(TypeScale.captionFont, Font.Medium)
    color: Theme.amber
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
}

import QtQuick
import Ostrane.Ui

// The window backdrop behind everything.
Rectangle {
    color: Theme.backdrop
}

import QtQuick
import Ostrane.Ui

// The neutral form of StateNote, without an action.
StateNote {
    danger: false
}

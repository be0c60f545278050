import QtQuick
import Ostrane.Ui

// Panels and cards: the card colour with a 1-point border inside the edge. Radius 10 or 14.
ContinuousRectangle {
    radius: 10
    color: Theme.card
    borderColor: Theme.border
}

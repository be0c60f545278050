import QtQuick

// A small status dot.
Rectangle {
    width: 7
    height: 7
    radius: 3.5
    Accessible.ignored: true
}

import QtQuick
import Ostrane.Ui

// The application mark of the sign-in screens, 96 by 96 points.
VectorImage {
    width: 96
    height: 96
    implicitWidth: 96
    implicitHeight: 96
    source: "qrc:/Ostrane/App/images/AppIcon.svg"
    Accessible.ignored: true
}

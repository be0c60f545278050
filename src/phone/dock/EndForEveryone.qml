import QtQuick
import Ostrane.Phone

// The confirmation before a hang-up that ends a conference for everyone in it.
ConfirmAlert {
    objectName: "endForEveryone"
    title: "End the conference call for everyone?"
    confirmTitle: "End for everyone"
    confirmName: "endForEveryoneButton"
    cancelName: "cancelEnd"
}

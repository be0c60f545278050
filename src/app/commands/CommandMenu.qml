import QtQuick
import Ostrane.Ui

// One menu of the menu bar, in the kit's colours (light and dark alike). Its commands are made
// the first time it opens: the window's first frame waits for its title alone.
KitMenu {
    id: menu

    // The menu's commands in their order, as one CommandEntries.
    required property Component entries

    property bool made: false

    topPadding: 4
    bottomPadding: 4

    onAboutToShow: {
        if (made)
            return;
        made = true;
        const list = entries.createObject(menu).entries;
        for (let i = 0; i < list.length; ++i)
            addItem(list[i]);
        // Laid out now, so that the menu opens as tall as its commands.
        contentItem.forceLayout();
    }
}

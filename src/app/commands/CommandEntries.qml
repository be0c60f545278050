import QtQml

// The commands of one menu (CommandItem, KitMenuSeparator), handed to the menu as it first opens.
QtObject {
    default property list<QtObject> entries
}

/*
 * Flattens choices, then actions, into one list of rows whose ids are their positions from 0.
 * PopUpMenuModel depends on that numbering when it looks up the row above as id - 1.
 */
#include "ui/popup/ChoiceMenu.h"

namespace ostrane::ChoiceMenu {

QList<PopUpMenuModel::Row> rows(const QList<PopUpChoice> &choices, const QVariant &selection,
                                const QList<PopUpAction> &actions, const std::function<void(QVariant)> &choose)
{
    QList<PopUpMenuModel::Row> result;
    for (const PopUpChoice &choice : choices) {
        const int id = int(result.size());
        // The callback keeps its own copies of choose and the value, so it can run after the
        // choices list is gone.
        result.append({id, choice.title, choice.section, choice.disabled, PopUpChoice::matches(choice.value, selection),
                       false, choice.title,
                       [choose, value = choice.value] {
                           if (choose)
                               choose(value);
                       },
                       choice.divider});
    }
    for (const PopUpAction &action : actions) {
        const int id = int(result.size());
        result.append({id, action.title, std::nullopt, false, false, true, action.identifier, action.perform});
    }
    return result;
}

} // namespace ostrane::ChoiceMenu

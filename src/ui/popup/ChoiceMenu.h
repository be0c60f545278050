#pragma once

#include "ui/popup/PopUpAction.h"
#include "ui/popup/PopUpChoice.h"
#include "ui/popup/PopUpMenuModel.h"

namespace ostrane {

/// The rows a choice control's menu shows: one per choice, checked where its value is the
/// selection and identified by its title, then one per action, identified by its own
/// identifier. Choosing a choice row calls `choose` with its value.
namespace ChoiceMenu {

QList<PopUpMenuModel::Row> rows(const QList<PopUpChoice> &choices, const QVariant &selection,
                                const QList<PopUpAction> &actions, const std::function<void(QVariant)> &choose);

} // namespace ChoiceMenu
} // namespace ostrane

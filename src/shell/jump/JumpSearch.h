#pragma once

#include "shell/jump/JumpResult.h"
#include "shell/sources/JumpSources.h"

#include <QList>
#include <QString>

#include <functional>

namespace ostrane {

/// The quick jump's search: the rows for a typed text, at most 8, in this order: a row that
/// calls the typed number from this computer (when the text is not only letters and has 3 or more
/// keypad digits), up to 4 of the dialer's matches, up to 4 matching threads (by name, or by
/// number with the keypad digits), and the sections whose titles begin with the text. Keeps
/// nothing; the panel asks again at every change. Main thread.
namespace JumpSearch {

using Matches = std::function<QList<Dialer::Entry>(const QString &text, int limit)>;

QList<JumpResult> results(const QString &query, const Matches &matches, const QList<JumpThread> &threads);

} // namespace JumpSearch

} // namespace ostrane

#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace ostrane {

class MacToasts;
class QuorvelSession;

namespace BlockNumber {

/// Blocks a number for the whole account: POST blocked-numbers with the number in E.164 form,
/// `spam` false and the note as typed (null when empty). Says "(480) 555-0123 is blocked." or
/// shows why not, when toasts are given; a number the normaliser refuses sends nothing.
/// True when the server took the block.
QCoro::Task<bool> block(QString number, QString note, QuorvelSession *session, MacToasts *toasts);

} // namespace BlockNumber

} // namespace ostrane

#pragma once

#include <QLoggingCategory>

/// The log of the peer connection and the parts it is built of.
Q_DECLARE_LOGGING_CATEGORY(lcPeer)

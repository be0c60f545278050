#pragma once

#include <QLoggingCategory>

/// The log of the media room's client.
Q_DECLARE_LOGGING_CATEGORY(lcRoom)

#pragma once

#include "gamestate.h"

#include <QString>

#include <cstdint>

// The host text goes into the URL unchanged: not trimmed, validated or escaped.
QString startUrl(const QString &host, std::int32_t port);
QString moveUrl(const QString &host, std::int32_t port, std::int32_t gameId, TMove move);

#pragma once

#include <QString>

#include <cstdint>

struct ConnectionSettings
{
    QString host;
    std::int32_t port;
};

// Reads the file, or gives the defaults when it does not exist; the port comes clamped,
// as the port field would show it.
ConnectionSettings loadConnectionSettings(const QString &fileName);

// Reads the file afresh and writes it back with the two keys set, so that whatever else
// the file holds survives. The port is written as given, unclamped.
void saveConnectionSettings(const QString &fileName, const ConnectionSettings &settings);

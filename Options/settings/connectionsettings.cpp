/*
 * Maps the connection settings to two keys in one section of a SettingsStore. The default port
 * goes in as text and passes through the same reading and clamping as a stored one; a port read as
 * 70000 loads as 65535.
 */
#include "connectionsettings.h"

#include "base/integerreader.h"
#include "portrules.h"
#include "settingsstore.h"

namespace {

constexpr QStringView section = u"connection";
constexpr QStringView hostKey = u"hostname";
constexpr QStringView portKey = u"port";

} // namespace

ConnectionSettings loadConnectionSettings(const QString &fileName)
{
    const SettingsStore store = SettingsStore::fromFile(fileName);
    return {store.value(section, hostKey, QStringLiteral("localhost")),
            clampPort(readPort(store.value(section, portKey, decimalText(MinPort))))};
}

void saveConnectionSettings(const QString &fileName, const ConnectionSettings &settings)
{
    SettingsStore store = SettingsStore::fromFile(fileName);
    store.setValue(section, hostKey, settings.host);
    store.setValue(section, portKey, decimalText(settings.port));
    store.toFile(fileName);
}

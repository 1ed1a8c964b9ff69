#include "base/integerreader.h"
#include "require.h"
#include "settings/portrules.h"
#include "settings/settingsstore.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

SettingsStore reloaded(const SettingsStore &store)
{
    return SettingsStore::fromBytes(store.toBytes());
}

} // namespace

// Loading what was written gives back the same store, also after the two keys are set to
// what was loaded, as a start-up followed by a close does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SettingsStore store = SettingsStore::fromBytes(QByteArrayView(data, qsizetype(size)));
    const SettingsStore again = reloaded(store);
    require(again.encoding() == store.encoding());
    require(again.sections() == store.sections());

    const QString host = store.value(u"connection", u"hostname", u"localhost"_s);
    const QString port =
        decimalText(clampPort(readPort(store.value(u"connection", u"port", u"1"_s))));
    store.setValue(u"connection", u"hostname", host);
    store.setValue(u"connection", u"port", port);
    const SettingsStore saved = reloaded(store);
    require(saved.sections() == store.sections());
    require(saved.value(u"connection", u"hostname", QString()) == host);
    require(saved.value(u"connection", u"port", QString()) == port);
    return 0;
}

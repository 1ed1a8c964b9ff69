#include "integerreader.h"
#include "portrules.h"
#include "settingsstore.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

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
    check(again.encoding() == store.encoding());
    check(again.sections() == store.sections());

    const QString host = store.value(u"connection", u"hostname", u"localhost"_s);
    const QString port =
        decimalText(clampPort(readPort(store.value(u"connection", u"port", u"1"_s))));
    store.setValue(u"connection", u"hostname", host);
    store.setValue(u"connection", u"port", port);
    const SettingsStore saved = reloaded(store);
    check(saved.sections() == store.sections());
    check(saved.value(u"connection", u"hostname", QString()) == host);
    check(saved.value(u"connection", u"port", QString()) == port);
    return 0;
}

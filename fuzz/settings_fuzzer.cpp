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

// Reading trims blanks and every control character: U+0000..U+0020, DEL, U+0080..U+009F.
bool endsAreTrimmed(QStringView text)
{
    const auto isTrimmed = [](QChar c) {
        const char16_t u = c.unicode();
        return u <= u' ' || (u >= u'\x7F' && u <= u'\x9F');
    };
    return text.isEmpty() || (!isTrimmed(text.front()) && !isTrimmed(text.back()));
}

// Section names, lines, and the key and value of a key line are all trimmed.
void requireTrimmed(const SettingsStore &store)
{
    for (const SettingsStore::Section &section : store.sections()) {
        require(endsAreTrimmed(section.name));
        for (const QString &line : section.lines) {
            require(!line.isEmpty() && endsAreTrimmed(line));
            if (const qsizetype equals = line.indexOf(u'='); equals >= 0)
                require(endsAreTrimmed(line.first(equals)) &&
                        endsAreTrimmed(QStringView(line).sliced(equals + 1)));
        }
    }
}

} // namespace

// What was read is trimmed, and loading what was written gives back the same store, also
// after the two keys are set to what was loaded, as a start-up followed by a close does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SettingsStore store = SettingsStore::fromBytes(QByteArrayView(data, qsizetype(size)));
    requireTrimmed(store);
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

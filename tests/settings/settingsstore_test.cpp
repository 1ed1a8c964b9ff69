/*
 * Tests the INI store in memory, from bytes to sections and back, without touching a file.
 * fromBytes picks the encoding by the byte order mark, splits the text into sections and trims
 * their lines; value and setValue then work on those lines, and toBytes writes them in the same
 * encoding. Most tests are tables of input bytes and the expected result. Writing normalises the
 * layout: lines end in CR LF and an empty line follows each section, so a file may change although
 * no value did.
 */
#include "settings/settingsstore.h"
#include "support/bytes.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

using Section = SettingsStore::Section;
using Encoding = SettingsStore::Encoding;

// GoogleTest finds this printer through argument-dependent lookup, so it stands in the global
// namespace together with SettingsStore and not in the unnamed one below.
void PrintTo(const Section &section, std::ostream *os)
{
    *os << '[' << section.name.toStdString() << ']';
    for (const QString &line : section.lines)
        *os << " | " << line.toStdString();
}

namespace {

// Builds UTF-16 bytes with their mark independently of the store, so that its decoder and encoder
// are not tested against themselves. U+010C, for example, becomes 01 0C in big-endian and 0C 01 in
// little-endian order.
QByteArray utf16(QStringView text, bool bigEndian)
{
    QByteArray result = bigEndian ? bytes("\xFE\xFF") : bytes("\xFF\xFE");
    // Iterates over code units, so a character outside the basic plane would be written as its two
    // surrogates.
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        result.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return result;
}

// Trimming stops at the first character that is not trimmed. In the case with no-break spaces the
// last blank goes, A0 stays, and the DEL before it stays as well because it is no longer at the
// end. A line is a section only if both brackets are on it: [x and y] remain plain lines of the
// section before, while [k=v] is a section despite its equals sign.
TEST(SettingsStore, ReadingKeepsSectionsWithTheirTrimmedLinesInFileOrder)
{
    const struct
    {
        const char *name;
        QByteArray file;
        // The list is ordered and may hold equal names, since sections are neither merged nor
        // sorted.
        QList<Section> expected;
    } cases[] = {
        {"lines end at CR, LF and CR LF",
         bytes("[s]\ra\nb\r\nc\r\r\nd"),
         {{"s", {"a", "b", "c", "d"}}}},
        {"blanks and control characters are trimmed, no-break spaces are not",
         bytes(" \t\x01[s]\x1F\n\x02 a = b \x7F\xA0 \n"),
         {{"s", {QString::fromUtf16(u"a=b \x7F\xA0")}}}},
        {"DEL is trimmed at the ends of lines, section names, keys and values",
         bytes("\x7F[\x7Fs\x7F]\x7F\n\x7Fk\x7F=\x7Fv\x7F\n"),
         {{"s", {"k=v"}}}},
        {"the undefined Windows-1252 bytes are C1 controls and are trimmed, its characters are not",
         bytes("\x81[\x8Ds\x8F]\x90\n\x9D\x80k\x81=\x8Dv\x9F\x90\n"),
         {{"s", {u"€k=vŸ"_s}}}},
        {"C1 controls from U+0080 to U+009F are trimmed",
         bytes("\xEF\xBB\xBF\xC2\x85[s]\n\xC2\x80k\xC2\x9F=v\xC2\x85\n"),
         {{"s", {"k=v"}}}},
        {"comments and empty lines are dropped",
         bytes("[s]\n;note\n  ;indented\n\n#kept"),
         {{"s", {"#kept"}}}},
        {"lines before the first section are dropped",
         bytes("a=1\nplain\n;c\n[s]\nb=2"),
         {{"s", {"b=2"}}}},
        {"section names are trimmed inside the brackets",
         bytes("[  a b  ]\n[]\n[x\ny]\n[k=v]"),
         {{"a b", {}}, {"", {"[x", "y]"}}, {"k=v", {}}}},
        {"key lines are trimmed around the first =",
         bytes("[s]\n a  =  b = c \n=v\nk=\n =  "),
         {{"s", {"a=b = c", "=v", "k=", "="}}}},
        {"lines without = are kept as they are",
         bytes("[s]\nplain  text\nk=v"),
         {{"s", {"plain  text", "k=v"}}}},
        {"a NUL ends the text", bytes("[s]\na=1\0\nb=2\n[t]"), {{"s", {"a=1"}}}},
        {"a NUL first leaves nothing", bytes("\0[s]\na=1"), {}},
        {"equal section names are all kept",
         bytes("[c]\na=1\n[C]\na=2"),
         {{"c", {"a=1"}}, {"C", {"a=2"}}}},
        {"nothing before a section gives an empty store", bytes("a=1\n;c"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsStore::fromBytes(c.file).sections(), c.expected);
    }
}

// An input without any section still keeps its encoding: a mark alone is written back as a mark,
// and an empty file stays empty. Damaged input is not restored on writing; an invalid byte or an
// odd last byte turns into U+FFFD and is saved as that character.
TEST(SettingsStore, ByteOrderMarkChoosesTheEncodingThatWritingKeeps)
{
    const struct
    {
        const char *name;
        QByteArray file;
        Encoding encoding;
        QString value;
        QByteArray written;
    } cases[] = {
        {"UTF-8 with mark", bytes("\xEF\xBB\xBF[s]\nk=h\xC3\xB4st"), Encoding::Utf8, u"hôst"_s,
         bytes("\xEF\xBB\xBF[s]\r\nk=h\xC3\xB4st\r\n\r\n")},
        {"UTF-16 little-endian", utf16(u"[s]\nk=Čau", false), Encoding::Utf16LE, u"Čau"_s,
         utf16(u"[s]\r\nk=Čau\r\n\r\n", false)},
        {"UTF-16 big-endian", utf16(u"[s]\nk=Čau", true), Encoding::Utf16BE, u"Čau"_s,
         utf16(u"[s]\r\nk=Čau\r\n\r\n", true)},
        {"UTF-16 odd last byte", utf16(u"[s]\nk=a", false) + "b", Encoding::Utf16LE, u"a\uFFFD"_s,
         utf16(u"[s]\r\nk=a\uFFFD\r\n\r\n", false)},
        {"UTF-16 NUL ends the text", utf16(u"[s]\nk=a\0\nj=b", false), Encoding::Utf16LE, u"a"_s,
         utf16(u"[s]\r\nk=a\r\n\r\n", false)},
        {"invalid UTF-8 becomes replacement characters", bytes("\xEF\xBB\xBF[s]\nk=\xC3("),
         Encoding::Utf8, u"\uFFFD("_s, bytes("\xEF\xBB\xBF[s]\r\nk=\xEF\xBF\xBD(\r\n\r\n")},
        {"no mark is Windows-1252, undefined bytes included",
         bytes("[s]\nk=\xE9\x80\x81\x8A\x9F\xFF"), Encoding::Ansi, u"é€\u0081ŠŸÿ"_s,
         bytes("[s]\r\nk=\xE9\x80\x81\x8A\x9F\xFF\r\n\r\n")},
        {"a mark alone", bytes("\xEF\xBB\xBF"), Encoding::Utf8, u"default"_s,
         bytes("\xEF\xBB\xBF")},
        {"an empty file", QByteArray(), Encoding::Ansi, u"default"_s, QByteArray()},
        {"no mark keeps a no-break space as byte A0",
         bytes("[s]\nk=a\xA0"
               "b"),
         Encoding::Ansi, u"a\u00A0b"_s,
         bytes("[s]\r\nk=a\xA0"
               "b\r\n\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsStore store = SettingsStore::fromBytes(c.file);
        EXPECT_EQ(store.encoding(), c.encoding);
        // Reads the default in the cases that have no section, which shows that a mark is not
        // taken for content.
        EXPECT_EQ(store.value(u"s", u"k", u"default"_s), c.value);
        EXPECT_EQ(store.toBytes(), c.written);
    }
}

// A new store writes Windows-1252 without a mark. There byte 80 is the euro sign, so U+0080 has no
// byte and becomes a question mark, while U+0081 keeps byte 81. The emoji consists of two UTF-16
// units and gives two question marks.
TEST(SettingsStore, WindowsCodePageWritesWhatItCannotHoldAsQuestionMarks)
{
    SettingsStore store;
    store.setValue(u"s", u"k", u"Čau €\u0081\u0080 😀");
    EXPECT_EQ(store.toBytes(), bytes("[s]\r\nk=?au \x80\x81? ??\r\n\r\n"));
}

// The search settles on the last section of that name first and then looks for the key in it
// alone. If the key is missing there, an earlier section of the same name is not consulted and the
// default is returned.
TEST(SettingsStore, LookupIgnoresCaseAndFindsTheLastOccurrence)
{
    const struct
    {
        const char *name;
        QByteArray file;
        // std::nullopt marks the cases that must give the default; an empty string is a value that
        // was found.
        std::optional<QString> value;
    } cases[] = {
        {"names in other case", bytes("[CONNECTION]\nHostName=example"), u"example"_s},
        {"the last of two sections", bytes("[connection]\nhostname=a\n[Connection]\nhostname=b"),
         u"b"_s},
        {"the last section even without the key", bytes("[connection]\nhostname=a\n[connection]"),
         std::nullopt},
        {"the last of two keys", bytes("[connection]\nhostname=a\nHOSTNAME=b\nport=1"), u"b"_s},
        {"an empty value", bytes("[connection]\nhostname="), u""_s},
        {"a value with =", bytes("[connection]\nhostname=a=b"), u"a=b"_s},
        {"a line without = is no key", bytes("[connection]\nhostname"), std::nullopt},
        {"an absent section", bytes("[other]\nhostname=a"), std::nullopt},
        {"a section and a key with DEL at their edge",
         bytes("\x7F[connection\x7F]\n\x7Fhostname\x7F=x\x7F"), u"x"_s},
        {"a section and a key with C1 controls at their edge",
         utf16(u"[\u0085connection]\nhostname\u009F=x\u0085", false), u"x"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString value =
            SettingsStore::fromBytes(c.file).value(u"connection", u"hostname", u"default"_s);
        EXPECT_EQ(value, c.value.value_or(u"default"_s));
    }
}

// A replaced line takes the key name as the program spells it, HOSTNAME becoming hostname, whereas
// the section header keeps the spelling of the file. Earlier duplicates and lines without an
// equals sign are left alone. Lookup picks the last occurrence too, so the value just set is the
// one read next.
TEST(SettingsStore, SettingAKeyReplacesOnlyItsLastLineOrAppendsIt)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QByteArray written;
    } cases[] = {
        {"an empty store gets the section", QByteArray(),
         bytes("[connection]\r\nhostname=  v \r\n\r\n")},
        {"the last key line takes the program's name",
         bytes("[CONNECTION]\nHostName = a\nplain\nHOSTNAME=b\nport=1"),
         bytes("[CONNECTION]\r\nHostName=a\r\nplain\r\nhostname=  v \r\nport=1\r\n\r\n")},
        {"an absent key goes to the end of its section",
         bytes("[connection]\nport=1\n[other]\nk=v"),
         bytes("[connection]\r\nport=1\r\nhostname=  v \r\n\r\n[other]\r\nk=v\r\n\r\n")},
        {"an absent section goes after all others", bytes("[a]\nk=1\n[b]"),
         bytes("[a]\r\nk=1\r\n\r\n[b]\r\n\r\n[connection]\r\nhostname=  v \r\n\r\n")},
        {"of two sections only the last changes",
         bytes("[connection]\nhostname=a\n[connection]\nhostname=b"),
         bytes("[connection]\r\nhostname=a\r\n\r\n[connection]\r\nhostname=  v \r\n\r\n")},
        {"a section and a key with DEL at their edge are replaced, not added again",
         bytes("[\x7F"
               "connection]\n\x7Fhostname\x7F=a\x7F"),
         bytes("[connection]\r\nhostname=  v \r\n\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store = SettingsStore::fromBytes(c.file);
        // The blanks around v are written as given; trimming happens when bytes are read, so they
        // would be gone after the next load.
        store.setValue(u"connection", u"hostname", u"  v ");
        EXPECT_EQ(store.toBytes(), c.written);
    }
}

} // namespace

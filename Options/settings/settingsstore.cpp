/*
 * Parses an INI file into sections of normalised lines and writes it back in the encoding it was
 * read in. Reading detects the encoding, decodes, splits the text into lines and trims them;
 * writing joins them with CR LF and puts a blank line after each section. Blank lines, lines
 * starting with a semicolon and lines ahead of the first section header are not stored, so they do
 * not come back on writing. Lookups run from the end, so reading and setting a value agree on
 * which of several equal names they mean.
 */
#include "settingsstore.h"

#include "base/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr char utf16LEMark[] = "\xFF\xFE";
constexpr char utf16BEMark[] = "\xFE\xFF";
constexpr char utf8Mark[] = "\xEF\xBB\xBF";

#ifndef Q_OS_WIN
// Windows-1252 at 0x80..0x9F; the rest of its bytes are the same code points. The five
// bytes it leaves undefined map to themselves, as Windows maps them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromAnsi(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only 0x80..0x9F needs the table: 0x80 becomes U+20AC, while 0xE9 is U+00E9 as it stands.
        text[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray toAnsi(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char byte = '?';
        // The position in the table gives the byte back: U+0160 stands at index 10 and becomes
        // 0x8A. A character found in neither place stays a question mark, and one made of a
        // surrogate pair gives two, since the loop goes by UTF-16 units.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = static_cast<char>(c);
        } else if (const auto *high = std::find(windows1252High.begin(), windows1252High.end(), c);
                   high != windows1252High.end()) {
            byte = static_cast<char>(0x80 + (high - windows1252High.begin()));
        }
        bytes[i] = byte;
    }
    return bytes;
}
#else
QString fromAnsi(QByteArrayView bytes)
{
    return QStringDecoder(QStringDecoder::System, QStringDecoder::Flag::Stateless).decode(bytes);
}

QByteArray toAnsi(QStringView text)
{
    return QStringEncoder(QStringEncoder::System, QStringEncoder::Flag::Stateless).encode(text);
}
#endif

// The mark is taken off before decoding and put on before encoding; a second one is text.
constexpr auto unicodeFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Must not be called with Ansi, which has no counterpart here; decode() and encode() branch off
// before they reach it.
QStringConverter::Encoding unicodeEncoding(SettingsStore::Encoding encoding)
{
    switch (encoding) {
    case SettingsStore::Encoding::Utf8:
        return QStringConverter::Utf8;
    case SettingsStore::Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case SettingsStore::Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case SettingsStore::Encoding::Ansi:
        break;
    }
    Q_UNREACHABLE();
}

// Ansi has an empty mark, so decode() cuts nothing off and encode() puts nothing in front without
// a case of their own.
QByteArrayView byteOrderMark(SettingsStore::Encoding encoding)
{
    switch (encoding) {
    case SettingsStore::Encoding::Utf8:
        return utf8Mark;
    case SettingsStore::Encoding::Utf16LE:
        return utf16LEMark;
    case SettingsStore::Encoding::Utf16BE:
        return utf16BEMark;
    case SettingsStore::Encoding::Ansi:
        break;
    }
    return {};
}

// The three marks differ in their first byte, so the order of the checks does not matter. UTF-8
// text without a mark is taken for Ansi.
SettingsStore::Encoding detectEncoding(QByteArrayView bytes)
{
    for (const auto encoding : {SettingsStore::Encoding::Utf16LE, SettingsStore::Encoding::Utf16BE,
                                SettingsStore::Encoding::Utf8}) {
        if (bytes.startsWith(byteOrderMark(encoding)))
            return encoding;
    }
    return SettingsStore::Encoding::Ansi;
}

QString decode(QByteArrayView bytes, SettingsStore::Encoding encoding)
{
    // The encoding has to be the one detected from these bytes: sliced() relies on the mark being
    // there.
    const QByteArrayView body = bytes.sliced(byteOrderMark(encoding).size());
    if (encoding == SettingsStore::Encoding::Ansi)
        return fromAnsi(body);
    return QStringDecoder(unicodeEncoding(encoding), unicodeFlags).decode(body);
}

QByteArray encode(QStringView text, SettingsStore::Encoding encoding)
{
    QByteArray bytes = byteOrderMark(encoding).toByteArray();
    if (encoding == SettingsStore::Encoding::Ansi)
        return bytes + toAnsi(text);
    return bytes + QStringEncoder(unicodeEncoding(encoding), unicodeFlags).encode(text);
}

// Blanks and every control character go: U+0000..U+0020, DEL and the C1 controls
// U+0080..U+009F, not only what QString::trimmed() calls space.
QStringView trimmed(QStringView text)
{
    const auto isTrimmed = [](QChar c) {
        const char16_t u = c.unicode();
        return u <= u' ' || (u >= u'\x7F' && u <= u'\x9F');
    };
    while (!text.isEmpty() && isTrimmed(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isTrimmed(text.back()))
        text.chop(1);
    return text;
}

// Splits at CR, LF or CR LF.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        // CR LF is one line end, so the LF is skipped; otherwise every such line would be followed
        // by an empty one.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a line too, but a line end at the very end adds no empty
    // one: "a\r\nb" and "a\r\nb\r\n" both give two lines.
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

// The key ends at the first equals sign, so "a=b=c" has the key "a" and the value "b=c". The
// result is a view into the line and is valid only as long as the line's text.
std::optional<QStringView> keyOf(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return line.first(equals);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype lastKeyLine(const QStringList &lines, QStringView key)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto lineKey = keyOf(lines[i]);
        if (lineKey && sameName(*lineKey, key))
            return i;
    }
    return -1;
}

QString nativePath(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

[[noreturn]] void failToOpen(const QString &fileName, const QString &reason)
{
    throw Failure(
        QStringLiteral("Soubor \"%1\" nelze otevřít. %2").arg(nativePath(fileName), reason));
}

[[noreturn]] void failToCreate(const QString &fileName, const QString &reason)
{
    throw Failure(
        QStringLiteral("Soubor \"%1\" nelze vytvořit. %2").arg(nativePath(fileName), reason));
}

} // namespace

SettingsStore SettingsStore::fromBytes(QByteArrayView bytes)
{
    SettingsStore store;
    store.m_encoding = detectEncoding(bytes);
    QString text = decode(bytes, store.m_encoding);
    // The text ends at the first NUL character; what follows is not parsed.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);

    for (const QStringView rawLine : splitLines(text)) {
        const QStringView line = trimmed(rawLine);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Blanks inside the brackets go as well, so "[ a ]" is named "a". A repeated name
            // opens another section instead of joining the earlier one.
            store.m_sections.append({trimmed(line.sliced(1).chopped(1)).toString(), {}});
            continue;
        }
        if (store.m_sections.isEmpty())
            continue;
        QStringList &lines = store.m_sections.back().lines;
        const auto key = keyOf(line);
        if (!key) {
            lines.append(line.toString());
            continue;
        }
        // Blanks around the equals sign are removed here, because value() returns what follows it
        // without trimming: "port = 80" is stored as "port=80". A line without an equals sign was
        // kept as it is above.
        QString keyLine = trimmed(*key).toString();
        keyLine += u'=';
        keyLine += trimmed(line.sliced(key->size() + 1));
        lines.append(keyLine);
    }
    return store;
}

QByteArray SettingsStore::toBytes() const
{
    QString text;
    for (const Section &section : m_sections) {
        text += u'[';
        text += section.name;
        text += u"]\r\n";
        for (const QString &line : section.lines) {
            text += line;
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return encode(text, m_encoding);
}

SettingsStore SettingsStore::fromFile(const QString &fileName)
{
    // The empty store has the default encoding, so a file created from it is written as Ansi.
    if (!QFileInfo::exists(fileName))
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        failToOpen(fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own: after an error it returns what it got so far, so
    // the error state has to be checked before parsing.
    if (file.error() != QFileDevice::NoError)
        failToOpen(fileName, file.errorString());
    return fromBytes(bytes);
}

void SettingsStore::toFile(const QString &fileName) const
{
    // The bytes go to a temporary file that replaces the target only in commit(). An exception
    // thrown before that destroys the QSaveFile, which discards the temporary file.
    QSaveFile file(fileName);
    // Unbuffered: a buffered commit ignores a short write and puts the truncated file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failToCreate(fileName, file.errorString());
    const QByteArray bytes = toBytes();
    // A write may take only part of the bytes; the next attempt then reports why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, since the loop would otherwise never advance.
        if (written <= 0)
            failToCreate(fileName, file.errorString());
        done += written;
    }
    if (!file.commit())
        failToCreate(fileName, file.errorString());
}

QString SettingsStore::value(QStringView section, QStringView key,
                             const QString &defaultValue) const
{
    const qsizetype sectionIndex = findSection(section);
    if (sectionIndex < 0)
        return defaultValue;
    const QStringList &lines = m_sections[sectionIndex].lines;
    const qsizetype line = lastKeyLine(lines, key);
    if (line < 0)
        return defaultValue;
    // lastKeyLine() returns only lines with an equals sign, so keyOf() has a result here. A key
    // with nothing after the sign gives an empty string, not the default.
    return lines[line].sliced(keyOf(lines[line])->size() + 1);
}

void SettingsStore::setValue(QStringView section, QStringView key, QStringView value)
{
    qsizetype sectionIndex = findSection(section);
    // A section that does not exist yet is added at the end of the file.
    if (sectionIndex < 0) {
        m_sections.append({section.toString(), {}});
        sectionIndex = m_sections.size() - 1;
    }
    QStringList &lines = m_sections[sectionIndex].lines;
    QString line = key.toString();
    line += u'=';
    line += value;
    // The whole line is replaced in its place, so the key takes the caller's spelling. Earlier
    // lines with the same key stay unchanged, and lookups pass over them.
    if (const qsizetype existing = lastKeyLine(lines, key); existing >= 0)
        lines[existing] = line;
    else
        lines.append(line);
}

qsizetype SettingsStore::findSection(QStringView name) const
{
    for (qsizetype i = m_sections.size() - 1; i >= 0; --i) {
        if (sameName(m_sections[i].name, name))
            return i;
    }
    return -1;
}

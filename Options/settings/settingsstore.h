#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// An INI file held whole in memory. Reading keeps what a later write needs: every section
// in file order with its lines trimmed, the key lines as "key=value", and the encoding.
class SettingsStore
{
public:
    enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

    struct Section
    {
        QString name;
        QStringList lines;

        friend bool operator==(const Section &, const Section &) = default;
    };

    static SettingsStore fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;

    // A missing file gives an empty store; a file that cannot be read throws Failure.
    static SettingsStore fromFile(const QString &fileName);
    // Replaces the file in one step, so a stop in the middle leaves the old file whole.
    void toFile(const QString &fileName) const;

    // Names are compared without regard to case; the last of several equal names counts.
    QString value(QStringView section, QStringView key, const QString &defaultValue) const;
    void setValue(QStringView section, QStringView key, QStringView value);

    Encoding encoding() const { return m_encoding; }
    const QList<Section> &sections() const { return m_sections; }

private:
    // The index of the last section of that name, -1 when there is none.
    qsizetype findSection(QStringView name) const;

    QList<Section> m_sections;
    Encoding m_encoding = Encoding::Ansi;
};

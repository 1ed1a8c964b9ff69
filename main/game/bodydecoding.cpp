/*
 * Turns a reply's bytes into text, as strict UTF-8 when the first charset parameter of the content
 * type names it and as Latin-1 otherwise.
 */
#include "bodydecoding.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

bool namesUtf8Charset(QByteArrayView contentType)
{
    const QList<QByteArray> parameters = contentType.toByteArray().split(';');
    // Part 0 is the media type, so parameters start at 1.
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = parameter.mid(equals + 1).trimmed();
        // The size check keeps a lone quote from counting as both ends.
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        charset = charset.toLower();
        return charset == "utf-8" || charset == "utf8";
    }
    return false;
}

QString decodeUtf8Body(QByteArrayView body)
{
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString runs the decoder, so it must come before hasError().
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return {};
    return text;
}

QString decodeLatin1Body(QByteArrayView body)
{
    return QString::fromLatin1(body);
}

QString decodeBody(QByteArrayView body, QByteArrayView contentType)
{
    return namesUtf8Charset(contentType) ? decodeUtf8Body(body) : decodeLatin1Body(body);
}

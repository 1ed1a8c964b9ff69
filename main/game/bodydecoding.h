#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a Content-Type header value names the charset UTF-8 or UTF8, in any letter case.
bool namesUtf8Charset(QByteArrayView contentType);

// Strict UTF-8: invalid input gives an empty text. A byte-order mark stays in the text.
QString decodeUtf8Body(QByteArrayView body);

// One character per byte, with the byte's code (ISO-8859-1).
QString decodeLatin1Body(QByteArrayView body);

// How a success reply's body becomes text, decided by its Content-Type.
QString decodeBody(QByteArrayView body, QByteArrayView contentType);

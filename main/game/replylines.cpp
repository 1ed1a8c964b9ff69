/*
 * Cuts reply text into lines, and lines into tokens, with one scanner; the two uses differ only in
 * the separator test they pass to it.
 */
#include "replylines.h"

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isBlank(QChar c)
{
    return c == u' ';
}

} // namespace

QStringList splitQuoted(QStringView text, bool (*isSeparator)(QChar))
{
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text = text.left(nul);

    QStringList pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        const QChar c = text[i];
        // In "a\r\nb" the CR appends "a" and sets start to 2; the LF then finds i equal to start
        // and appends nothing, so blank lines take up no index.
        if (isSeparator(c)) {
            if (i > start)
                pieces.append(text.mid(start, i - start).toString());
            start = ++i;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype close = text.indexOf(c, i + 1);
            i = close < 0 ? size : close + 1;
        } else {
            ++i;
        }
    }
    if (size > start)
        pieces.append(text.mid(start).toString());
    return pieces;
}

QStringList replyLines(QStringView reply)
{
    return splitQuoted(reply, isLineBreak);
}

QStringList positionTokens(QStringView line)
{
    return splitQuoted(line, isBlank);
}

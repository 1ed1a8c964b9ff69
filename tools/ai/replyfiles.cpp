/*
 * Turns a command-line argument into saved replies: a path is expanded into a list of files, bytes
 * are decoded into text, and the requests recorded beside them are read. The three functions share
 * no state. A folder without replies raises Failure, while a missing record merely gives nullopt.
 */
#include "replyfiles.h"

#include "base/failure.h"
#include "game/bodydecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString decodeReplyFile(QByteArrayView bytes, ReplyEncoding encoding)
{
    switch (encoding) {
    case ReplyEncoding::utf8:
        return decodeUtf8Body(bytes);
    case ReplyEncoding::latin1:
        return decodeLatin1Body(bytes);
    case ReplyEncoding::guessed:
        break;
    }
    // Pure ASCII reads the same either way. The lone byte E9 is not valid UTF-8 and falls through
    // to Latin-1, while C3 A9 decodes as one letter.
    const bool beyondAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) > 127; });
    // Strict decoding gives an empty text exactly when such bytes are not valid UTF-8.
    if (beyondAscii) {
        const QString text = decodeUtf8Body(bytes);
        if (!text.isEmpty())
            return text;
    }
    return decodeLatin1Body(bytes);
}

QStringList replyFiles(const QString &argument)
{
    const QFileInfo info(argument);
    if (!info.isDir())
        return {argument};
    const QDir folder(argument);
    QStringList names = folder.entryList({QStringLiteral("reply-*.txt")}, QDir::Files, QDir::Name);
    // At least four digits, and more past reply-9999.txt: shorter names come first.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    if (names.isEmpty()) {
        const bool holdsGames =
            !folder.entryList({QStringLiteral("game-*")}, QDir::Dirs, QDir::Name).isEmpty();
        throw Failure(QStringLiteral("Složka %1 neobsahuje žádné odpovědi reply-NNNN.txt%2.")
                          .arg(info.absoluteFilePath(),
                               holdsGames
                                   ? QStringLiteral(", vyberte jednu z jejích složek game-NNNN")
                                   : QString()));
    }
    QStringList files;
    for (const QString &name : names)
        files << folder.filePath(name);
    return files;
}

std::optional<QStringList> recordedRequests(const QString &argument)
{
    if (!QFileInfo(argument).isDir())
        return std::nullopt;
    QFile file(QDir(argument).filePath(QStringLiteral("moves.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Skipping empty parts keeps the final line feed from adding an entry; an empty file gives an
    // empty list, not nullopt.
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

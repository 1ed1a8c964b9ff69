#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

enum class ReplyEncoding {
    guessed, // UTF-8 when the bytes are valid UTF-8 and hold one above 127, else one per byte
    utf8,
    latin1,
};

// A saved reply's text.
QString decodeReplyFile(QByteArrayView bytes, ReplyEncoding encoding);

// The files that an argument stands for: a file itself, or the replies of a game's folder that
// poklady-match --save wrote, in the order of arrival. Throws Failure for a folder without them.
QStringList replyFiles(const QString &argument);

// What asked for each of the argument's replies, as a game's folder records it in moves.txt
// ("start" or a move's letter); none for a file or a folder without the record.
std::optional<QStringList> recordedRequests(const QString &argument);

#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

// Cuts text at every separator outside a quoted stretch (' or ", up to the same character
// or the end of the text), keeps the quotes, drops empty pieces and stops at a NUL.
QStringList splitQuoted(QStringView text, bool (*isSeparator)(QChar));

// The lines of a reply: CR and LF separate.
QStringList replyLines(QStringView reply);

// The tokens of a position line: U+0020 separates.
QStringList positionTokens(QStringView line);

/*
 * Names and fills the folders of saved games: a run first asks whether its folders are free, then
 * each game makes its own and numbers its replies as they come.
 */
#include "replyarchive.h"

#include "base/failure.h"

#include <QDir>
#include <QFile>

namespace {

QString numbered(const char *prefix, std::int32_t number)
{
    // Game 7 gives game-0007; the zeros keep names in order up to 9999, and longer numbers are not
    // cut.
    return QStringLiteral("%1-%2").arg(QLatin1StringView(prefix)).arg(number, 4, 10, QChar(u'0'));
}

const QString ReplyPattern = QStringLiteral("reply-*.txt");

} // namespace

std::optional<QString> occupiedGameFolder(const QString &dir, std::int32_t games)
{
    for (std::int32_t game = 1; game <= games; ++game) {
        const QDir folder(QDir(dir).filePath(numbered("game", game)));
        // Other files, or an empty folder, do not make it occupied.
        if (folder.exists() && !folder
                                    .entryList({ReplyPattern, QStringLiteral("moves.txt"),
                                                QStringLiteral("game.json")},
                                               QDir::Files)
                                    .isEmpty())
            return folder.path();
    }
    return std::nullopt;
}

ReplyArchive::ReplyArchive(const QString &dir, std::int32_t gameNumber)
    : m_folder(QDir(dir).filePath(numbered("game", gameNumber)))
{
    if (!QDir().mkpath(m_folder))
        throw Failure(QStringLiteral("Složku %1 nelze vytvořit.").arg(m_folder));
}

void ReplyArchive::save(const QByteArray &body)
{
    // Raised first, so replies count from 1.
    ++m_count;
    QFile file(QDir(m_folder).filePath(numbered("reply", m_count) + QStringLiteral(".txt")));
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw Failure(
            QStringLiteral("Soubor %1 nelze zapsat: %2").arg(file.fileName(), file.errorString()));
}

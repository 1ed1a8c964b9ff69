/*
 * Keeps a game's requests and manifest in a folder and reads such a folder back. A GameRecord
 * holds the moves file open for its whole life and appends one line per request, while the
 * manifest goes out in one piece. readSavedGame reverses this: it reads the replies as raw bytes,
 * attaches the manifest's content type to each, and returns requests and replies as two lists
 * whose lengths it does not compare.
 */
#include "gamerecord.h"

#include "base/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString MovesFile = QStringLiteral("moves.txt");
const QString ManifestFile = QStringLiteral("game.json");

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Soubor %1 nelze přečíst: %2")
                          .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    return file.readAll();
}

// Compares against moveLetter, the function addRequest writes with, so writing and reading cannot
// drift apart; a line with a trailing space or carriage return is refused.
std::optional<TMove> moveFromLetter(const QByteArray &line, const QString &path)
{
    if (line == "start")
        return std::nullopt;
    for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru})
        if (line.size() == 1 && line[0] == moveLetter(move))
            return move;
    throw Failure(QStringLiteral("Soubor %1 obsahuje neznámý tah „%2“.")
                      .arg(path, QString::fromLatin1(line.left(20))));
}

} // namespace

GameRecord::GameRecord(const QString &folder)
    : m_folder(folder), m_moves(QDir(folder).filePath(MovesFile))
{
    if (!m_moves.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(QStringLiteral("Soubor %1 nelze zapsat: %2")
                          .arg(m_moves.fileName(), m_moves.errorString()));
}

void GameRecord::addRequest(std::optional<TMove> move)
{
    const QByteArray line = move ? QByteArray(1, moveLetter(*move)) : QByteArray("start");
    // Flushed at once, so that an interrupted game keeps its moves.
    if (m_moves.write(line + '\n') != line.size() + 1 || !m_moves.flush())
        throw Failure(QStringLiteral("Soubor %1 nelze zapsat: %2")
                          .arg(m_moves.fileName(), m_moves.errorString()));
}

void GameRecord::writeManifest(const nlohmann::ordered_json &manifest)
{
    // QSaveFile writes to a temporary file that commit renames into place, so a failure on the way
    // leaves an earlier manifest whole.
    QSaveFile file(QDir(m_folder).filePath(ManifestFile));
    // Text that is not valid UTF-8 is replaced by U+FFFD instead of making dump throw.
    const std::string text = manifest.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        file.write("\n") != 1 || !file.commit())
        throw Failure(
            QStringLiteral("Soubor %1 nelze zapsat: %2").arg(file.fileName(), file.errorString()));
}

SavedGame readSavedGame(const QString &folder)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        throw Failure(QStringLiteral("Složka %1 neexistuje.").arg(folder));
    const QString movesPath = dir.filePath(MovesFile);
    if (!QFileInfo::exists(movesPath))
        throw Failure(QStringLiteral("Složka %1 neobsahuje tahy hry (moves.txt); takové ukládá "
                                     "poklady-match --save.")
                          .arg(folder));
    SavedGame game;
    const QString manifestPath = dir.filePath(ManifestFile);
    QByteArray contentType;
    if (QFileInfo::exists(manifestPath)) {
        // With exceptions off, bad JSON comes back as a discarded value, which becomes a Failure
        // below.
        game.manifest =
            nlohmann::json::parse(readWhole(manifestPath).toStdString(), nullptr, false);
        if (game.manifest.is_discarded())
            throw Failure(QStringLiteral("Soubor %1 není platný JSON.").arg(manifestPath));
        if (game.manifest.contains("contentType") && game.manifest["contentType"].is_string())
            contentType =
                QByteArray::fromStdString(game.manifest["contentType"].get<std::string>());
    }
    // split leaves an empty piece after the final newline, which is no request.
    for (const QByteArray &line : readWhole(movesPath).split('\n'))
        if (!line.isEmpty())
            game.requests.push_back(moveFromLetter(line, movesPath));
    QStringList names = dir.entryList({QStringLiteral("reply-*.txt")}, QDir::Files, QDir::Name);
    // Name order puts reply-10.txt before reply-2.txt; sorting by length moves the shorter name
    // first, and the stable sort keeps name order among equal lengths.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    for (const QString &name : names)
        game.replies.push_back({readWhole(dir.filePath(name)), contentType});
    // front() is an optional: if it holds a move, the first line was not "start".
    if (game.replies.empty() || game.requests.empty() || game.requests.front())
        throw Failure(QStringLiteral("Složka %1 neobsahuje začátek hry.").arg(folder));
    return game;
}

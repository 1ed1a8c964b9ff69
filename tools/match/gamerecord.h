#pragma once

#include "game/gamestate.h"
#include "game/httptransport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// What a saved game's folder holds beside its replies: moves.txt, whose line N names what
// asked for reply-N.txt ("start" or the move's letter, so that a "Chyba" stands beside the
// move that caused it), and game.json, the manifest of who played where and how it ended.
class GameRecord
{
public:
    // The folder must exist; throws Failure when the files cannot be written.
    explicit GameRecord(const QString &folder);

    void addRequest(std::optional<TMove> move);
    void writeManifest(const nlohmann::ordered_json &manifest);

private:
    QString m_folder;
    QFile m_moves;
};

// A saved game as --replay reads it back.
struct SavedGame
{
    std::vector<HttpBody> replies;
    std::vector<std::optional<TMove>> requests; // none for the start
    nlohmann::json manifest;                    // null in a folder of an older version
};

// Throws Failure when the folder holds no replies or its files cannot be read.
SavedGame readSavedGame(const QString &folder);

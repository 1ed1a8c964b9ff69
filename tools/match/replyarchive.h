#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// One game's folder of saved replies, DIR/game-0001, with reply-0001.txt, … in the order
// of arrival, so that poklady-ai can replay any moment of the game.
class ReplyArchive
{
public:
    // Creates the folder; throws Failure when it cannot.
    ReplyArchive(const QString &dir, std::int32_t gameNumber);

    // The reply's body byte for byte as received; throws Failure when it cannot be written.
    void save(const QByteArray &body);

    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    std::int32_t m_count = 0;
};

// The first folder of games 1 to games in dir that already holds replies or a game's record,
// so that a run would mix its games with another's; none when the run may save there.
std::optional<QString> occupiedGameFolder(const QString &dir, std::int32_t games);

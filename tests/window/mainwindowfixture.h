#pragma once

#include "dialog/tf_options.h"
#include "game/gamestate.h"
#include "window/messagebox.h"
#include "window/tf_main.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the scripted server answers to one request: a reply body or a transport failure.
struct ScriptedAnswer
{
    QString body;
    std::optional<QString> failure;
};

// Stands behind the transport seam: every transport it makes answers from the one script in
// order and records the URLs.
class ScriptedServer
{
public:
    void reply(const QString &body) { m_script.push_back({body, std::nullopt}); }
    void fail(const QString &text) { m_script.push_back({{}, text}); }
    // Runs inside the next requests, while they block, before their answers.
    void duringRequests(std::function<void()> action) { m_duringRequest = std::move(action); }

    TransportFactory factory();

    const QStringList &urls() const { return m_urls; }
    int transportsMade() const { return m_made; }
    int transportsAlive() const { return m_alive; }

private:
    friend class ScriptedTransport;
    QString answer(const QString &url);

    std::deque<ScriptedAnswer> m_script;
    std::function<void()> m_duringRequest;
    QStringList m_urls;
    int m_made = 0;
    int m_alive = 0;
};

// Answers every box at once and keeps what it showed; `whenShown` sees the window while the
// box would be open.
class BoxRecorder
{
public:
    MessageBoxSeam seam();
    const std::vector<MessageBoxContent> &shown() const { return m_shown; }
    std::function<void(const MessageBoxContent &)> whenShown;

private:
    std::vector<MessageBoxContent> m_shown;
};

// The rows of a reply board from the top, each made of ten two-character tokens.
using ReplyRows = std::array<QString, BoardSize>;

// A board of free cells, with the given tokens put in: {x, y, token}. A token of one character
// is padded with a blank after it, so a treasure is written " 9".
struct CellToken
{
    int x;
    int y;
    QString token;
};
ReplyRows replyRows(std::initializer_list<CellToken> tokens = {});

// A normal reply; player and rival are "x y carried delivered", 1-based.
QString normalReply(std::int32_t gameId, std::int32_t movesLeft, const ReplyRows &rows,
                    const QString &player, const std::optional<QString> &rival = std::nullopt);

// The main window with its options dialog, the scripted server and the box recorder, as
// start-up leaves them, with "127.0.0.1" and port 8080 in the dialog's fields.
class MainWindowFixture : public ::testing::Test
{
protected:
    MainWindowFixture();

    template <typename T>
    T *control(const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Starts a game answered by the reply, as "Nová hra" does.
    void startGame(const QString &reply);

    ScriptedServer server;
    BoxRecorder boxes;
    TF_Main window;
    TF_Options options;
};

#include "childprocess.h"
#include "gameserverprocess.h"
#include "replyboard.h"
#include "support/serverthread.h"
#include "xsession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int BoardSide = ReplyBoard::Side;
// Places in the 593 x 235 area below the menu: the board, the ">" button, the keyboard box.
constexpr int ClientHeightBelowMenu = 235;
const QPoint BoardPlace(8, 8);
const QPoint RightButton(405 + 99 + 13, 8 + 55 + 12);
const QPoint KeyboardCheckBox(405 + 9 + 7, 8 + 85 + 8);
const QPoint StepButton(214 + 16 + 56, 121 + 24 + 12);
const QPoint AutoStepCheckBox(214 + 16 + 7, 121 + 55 + 8);
// The options dialog's "OK" button.
const QPoint OkButton(198 + 37, 63 + 12);

// A small game on 127.0.0.1: a fixed board of walls, one treasure and the home; the player
// walks where no wall or edge stands. Runs on its own thread while the object lives.
class TestGameServer
{
public:
    TestGameServer()
        : m_serving([this](httplib::Server &server) {
              server.Get("/start", [this](const httplib::Request &, httplib::Response &response) {
                  const std::lock_guard lock(m_mutex);
                  m_targets.push_back("/start");
                  m_player = {2, 2};
                  m_movesLeft = 40;
                  response.set_content(reply(), "text/plain");
              });
              server.Get("/tah",
                         [this](const httplib::Request &request, httplib::Response &response) {
                             const std::lock_guard lock(m_mutex);
                             m_targets.push_back(request.target);
                             move(request.get_param_value("pohyb"));
                             response.set_content(reply(), "text/plain");
                         });
          })
    {}

    int port() const { return m_serving.port(); }

    std::vector<std::string> targets() const
    {
        const std::lock_guard lock(m_mutex);
        return m_targets;
    }

    std::string lastReply() const
    {
        const std::lock_guard lock(m_mutex);
        return reply();
    }

private:
    static constexpr std::array<const char *, BoardSide> Rows = {
        ". . . . . . . . . . ", ". X X . . . . . . . ", ". + . .  9. . . . . ",
        ". . . . X . . . . . ", ". . . . X . . . . . ", ". . . . . . . . . . ",
        ". . . . . . . . X . ", ". . . . . . . . X . ", ". . . . . . . . . . ",
        ". . . . . . . . . . ",
    };

    bool blocked(int x, int y) const
    {
        return x < 0 || y < 0 || x >= BoardSide || y >= BoardSide ||
               Rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) * 2] == 'X';
    }

    void move(const std::string &letter)
    {
        int x = m_player[0];
        int y = m_player[1];
        x += letter == "P" ? 1 : letter == "L" ? -1 : 0;
        y += letter == "D" ? 1 : letter == "N" ? -1 : 0;
        if (!blocked(x, y))
            m_player = {x, y};
        --m_movesLeft;
    }

    std::string reply() const
    {
        std::string text = "31\r\n" + std::to_string(m_movesLeft) + "\r\n";
        for (const char *row : Rows)
            text += std::string(row) + "\r\n";
        return text + std::to_string(m_player[0] + 1) + " " + std::to_string(m_player[1] + 1) +
               " 0 0\r\n";
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::array<int, 2> m_player{2, 2};
    int m_movesLeft = 40;
    // Last: it stops serving before the game's fields go.
    ServerThread m_serving;
};

bool pollFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

const std::string MainWindowTitle = "^Tarvenka -- Orvelin";
const std::string OptionsTitle = "^F_Options$";

// The horizontal centres of the menu bar's items on the screen, told apart by the gaps
// between their dark texts, which are wider than a space.
std::vector<int> menuItemCentres(const QImage &screen, const QRect &bar)
{
    constexpr int WidestGapInAnItem = 10;
    std::vector<int> centres;
    std::optional<int> first;
    int last = 0;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        bool dark = false;
        for (int y = bar.top(); y <= bar.bottom() && !dark; ++y)
            dark = screen.valid(x, y) && qGray(screen.pixel(x, y)) < 100;
        if (!dark)
            continue;
        if (first && x - last > WidestGapInAnItem) {
            centres.push_back((*first + last) / 2);
            first.reset();
        }
        if (!first)
            first = x;
        last = x;
    }
    if (first)
        centres.push_back((*first + last) / 2);
    return centres;
}

struct ArrowKey
{
    std::string name;
    QPoint step;
    std::string letter;
};

const std::array<ArrowKey, 4> ArrowKeys{{
    {"Right", {1, 0}, "P"},
    {"Down", {0, 1}, "D"},
    {"Left", {-1, 0}, "L"},
    {"Up", {0, -1}, "N"},
}};

// The first arrow key that walks on without going back, or back from a dead end.
const ArrowKey &nextKey(const ReplyBoard &board, QPoint previous)
{
    const auto leads = [&](const ArrowKey &key, bool back) {
        const QPoint target = board.player() + key.step;
        return board.walkable(target) && (target == previous) == back;
    };
    const auto forward = std::find_if(ArrowKeys.begin(), ArrowKeys.end(),
                                      [&](const auto &key) { return leads(key, false); });
    return forward != ArrowKeys.end()
               ? *forward
               : *std::find_if(ArrowKeys.begin(), ArrowKeys.end(),
                               [&](const auto &key) { return leads(key, true); });
}

// The real program in a folder of its own on a virtual display with a window manager.
class Poklady : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A sanitizer build reports leaks by its exit code; the system's own do not count.
        if (const char *options = std::getenv("LSAN_OPTIONS"))
            m_leakOptions = options;
        setenv("LSAN_OPTIONS", "suppressions=" POKLADY_LEAK_SUPPRESSIONS, 1);
    }

    void TearDown() override
    {
        if (m_leakOptions)
            setenv("LSAN_OPTIONS", m_leakOptions->c_str(), 1);
        else
            unsetenv("LSAN_OPTIONS");
    }

    QString configFile() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    void writeConfig(const QByteArray &content) const
    {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readConfig() const
    {
        QFile file(configFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void start(const std::vector<std::string> &arguments = {})
    {
        std::vector<std::string> command{POKLADY_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_program = std::make_unique<ChildProcess>(command, m_dir.path().toStdString());
    }

    static void click(const std::string &window, QPoint place)
    {
        ASSERT_TRUE(xTool({"xdotool", "mousemove", "--sync", "--window", window,
                           std::to_string(place.x()), std::to_string(place.y()), "click", "1"}));
    }

    static void press(const std::string &window, const std::string &key)
    {
        ASSERT_TRUE(xTool({"xdotool", "windowactivate", "--sync", window, "key", key}));
    }

    static void type(const std::string &window, const std::string &text)
    {
        ASSERT_TRUE(xTool({"xdotool", "windowactivate", "--sync", window, "type", text}));
    }

    // The centre of a menu bar item of the main window, relative to its client area, once the
    // bar shows both items.
    QPoint menuItem(const std::string &window, std::size_t index)
    {
        const QRect client = m_session.clientArea(window);
        const QRect menuBar(client.topLeft(),
                            QSize(client.width(), client.height() - ClientHeightBelowMenu));
        std::vector<int> items;
        pollFor([&] {
            items = menuItemCentres(m_session.screenshot(), menuBar);
            return items.size() == 2;
        });
        EXPECT_EQ(items.size(), 2u)
            << "the menu bar does not show \"Nová hra\" and \"Nastavení\" but " << items.size()
            << " items";
        return items.size() == 2 ? QPoint(items[index] - client.x(), menuBar.height() / 2)
                                 : QPoint();
    }

    // As the title bar's close button does: the window manager asks the window to close.
    static void closeByWindowManager(const std::string &window)
    {
        ASSERT_TRUE(xTool({"wmctrl", "-i", "-c", window}));
    }

    QTemporaryDir m_dir;
    std::optional<std::string> m_leakOptions;
    XSession m_session;
    std::unique_ptr<ChildProcess> m_program;
};

} // namespace

TEST_F(Poklady, PlaysAGameFromTheMenuButtonsAndArrowKeysAndSavesWhenClosed)
{
    TestGameServer server;
    writeConfig("[connection]\r\nhostname=127.0.0.1\r\nport=" + QByteArray::number(server.port()) +
                "\r\n");
    start();
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(server.targets().empty()) << "a request before \"Nová hra\"";
    const auto actions = outputOf({"xprop", "-id", *window, "_NET_WM_ALLOWED_ACTIONS"});
    ASSERT_TRUE(actions.has_value());
    EXPECT_EQ(actions->find("MAXIMIZE"), std::string::npos) << *actions;

    // The menu bar takes what the window has above the designed area.
    const QRect client = m_session.clientArea(*window);
    const QPoint belowMenu(0, client.height() - ClientHeightBelowMenu);
    ASSERT_GT(belowMenu.y(), 0);
    click(*window, {20, belowMenu.y() / 2});
    ASSERT_TRUE(pollFor([&] { return server.targets().size() == 1; }));
    click(*window, RightButton + belowMenu);
    ASSERT_TRUE(pollFor([&] { return server.targets().size() == 2; }));
    click(*window, KeyboardCheckBox + belowMenu);
    press(*window, "Down");
    ASSERT_TRUE(pollFor([&] { return server.targets().size() == 3; }));
    press(*window, "Down");
    ASSERT_TRUE(pollFor([&] { return server.targets().size() == 4; }));
    // A wall stands to the right of (3, 4): that key sends nothing, the next one does.
    press(*window, "Right");
    press(*window, "Down");
    ASSERT_TRUE(pollFor([&] { return server.targets().size() == 5; }));
    EXPECT_EQ(server.targets(),
              (std::vector<std::string>{"/start", "/tah?id=31&pohyb=P", "/tah?id=31&pohyb=D",
                                        "/tah?id=31&pohyb=D", "/tah?id=31&pohyb=D"}));

    // The player stands at (3, 5) now. The board follows the last reply once it is drawn.
    const ReplyBoard board(server.lastReply());
    ASSERT_EQ(board.player(), QPoint(3, 5));
    const QPoint origin = client.topLeft() + belowMenu + BoardPlace;
    EXPECT_TRUE(pollFor([&] { return showsBoard(m_session.screenshot(), origin, board); }))
        << "the board on the screen is not the one of the last reply";

    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
    EXPECT_EQ(readConfig(), "[connection]\r\nhostname=127.0.0.1\r\nport=" +
                                QByteArray::number(server.port()) + "\r\n\r\n");
}

TEST_F(Poklady, PlaysAgainstPokladyServerSetInTheDialogAndShowsItsBoard)
{
    // A board depends only on the seed and the game id, so the twin, which the test plays
    // itself with the same moves, answers what the window's server answers the window.
    const std::vector<std::string> options{"--seed", "46", "--rival"};
    GameServerProcess server(options);
    GameServerProcess twin([&] {
        auto quiet = options;
        quiet.push_back("--quiet");
        return quiet;
    }());
    httplib::Client twinClient("127.0.0.1", twin.port());
    const std::string port = std::to_string(server.port());

    // Without "config.ini" the window starts with localhost and port 1.
    start();
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    const QRect client = m_session.clientArea(*window);
    const QPoint belowMenu(0, client.height() - ClientHeightBelowMenu);
    ASSERT_GT(belowMenu.y(), 0);
    click(*window, menuItem(*window, 1));
    const auto dialog = m_session.waitForWindow(OptionsTitle);
    ASSERT_TRUE(dialog.has_value());
    // The host field has the focus with its text selected; the port field comes next.
    type(*dialog, "127.0.0.1");
    press(*dialog, "Tab");
    press(*dialog, "ctrl+a");
    type(*dialog, port);
    click(*dialog, OkButton);
    ASSERT_TRUE(pollFor([&] { return !m_session.hasWindow(OptionsTitle); }));
    EXPECT_TRUE(server.requests().empty()) << "a request before \"Nová hra\"";

    click(*window, menuItem(*window, 0));
    std::vector<std::string> expected{"GET /start 200"};
    ASSERT_EQ(server.requests(expected.size()), expected);
    auto reply = twinClient.Get("/start");
    ASSERT_TRUE(reply);
    ReplyBoard board(reply->body);

    click(*window, KeyboardCheckBox + belowMenu);
    QPoint previous(-1, -1);
    for (int i = 0; i < 3; ++i) {
        const ArrowKey &key = nextKey(board, previous);
        SCOPED_TRACE(key.name);
        previous = board.player();
        press(*window, key.name);
        const std::string target = "/tah?id=1&pohyb=" + key.letter;
        expected.push_back("GET " + target + " 200");
        ASSERT_EQ(server.requests(expected.size()), expected);
        reply = twinClient.Get(target);
        ASSERT_TRUE(reply);
        board = ReplyBoard(reply->body);
    }

    const QPoint origin = client.topLeft() + belowMenu + BoardPlace;
    QImage screen;
    EXPECT_TRUE(pollFor([&] {
        screen = m_session.screenshot();
        return showsBoard(screen, origin, board);
    })) << "the board on the screen is not the server's:\n"
        << reply->body;
    // The picture in the README.
    if (const char *path = std::getenv("POKLADY_SCREENSHOT")) {
        EXPECT_TRUE(screen.copy(m_session.frameArea(*window)).save(QString::fromLocal8Bit(path)));
    }

    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
    EXPECT_EQ(readConfig(), QByteArray::fromStdString(
                                "[connection]\r\nhostname=127.0.0.1\r\nport=" + port + "\r\n\r\n"));
    EXPECT_EQ(server.requests(), expected);
}

// As scripts/play runs it, against poklady-server's rival: automatic steps play the game
// through to "Konec hry", move for move as poklady-match's best strategy plays the same board.
TEST_F(Poklady, TheBestAutopilotPlaysAWholeGameByAutomaticSteps)
{
    const std::vector<std::string> options{"--seed", "11", "--rival", "--treasures", "4"};
    GameServerProcess twin(options);
    const std::optional<std::string> report =
        outputOf({POKLADY_MATCH, "--host", "127.0.0.1", "--port", std::to_string(twin.port()),
                  "--strategy", "best", "--json"});
    ASSERT_TRUE(report.has_value());
    std::smatch moves;
    ASSERT_TRUE(std::regex_search(*report, moves, std::regex("\"moves\": ([0-9]+)")));
    // The start and each move, once the server has logged them all.
    const std::size_t requests = 1 + std::stoul(moves[1]);
    const std::vector<std::string> bestGame = twin.requests(requests);
    ASSERT_EQ(bestGame.size(), requests);

    GameServerProcess server(options);
    writeConfig("[connection]\r\nhostname=127.0.0.1\r\nport=" + QByteArray::number(server.port()) +
                "\r\n");
    start({"--autopilot", "best"});
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    const QRect client = m_session.clientArea(*window);
    const QPoint belowMenu(0, client.height() - ClientHeightBelowMenu);
    ASSERT_GT(belowMenu.y(), 0);
    click(*window, {20, belowMenu.y() / 2});
    ASSERT_EQ(server.requests(1).size(), 1u);
    click(*window, AutoStepCheckBox + belowMenu);
    // Ticked after the start: the first step by hand starts the chain.
    click(*window, StepButton + belowMenu);
    const auto box = m_session.waitForWindow("^Konec hry$");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(server.requests(bestGame.size()), bestGame);
    press(*box, "Return");
    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
}

TEST_F(Poklady, AFailedSaveKeepsTheWindowOpenAndTheNextCloseSaves)
{
    start();
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    EXPECT_FALSE(QFile::exists(configFile())) << "created before the first close";
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("config.ini")));

    closeByWindowManager(*window);
    // The error box has the program file's name as its title.
    const auto box = m_session.waitForWindow("^poklady$");
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(m_session.hasWindow(MainWindowTitle));
    press(*box, "Return");
    ASSERT_TRUE(pollFor([&] { return !m_session.hasWindow("^poklady$"); }));
    EXPECT_TRUE(m_program->running());

    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("config.ini")));
    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
    EXPECT_EQ(readConfig(), "[connection]\r\nhostname=localhost\r\nport=1\r\n\r\n");
}

TEST_F(Poklady, TheCommandLinesHostAndPortStandInTheDialogAndAreSavedOnClose)
{
    writeConfig("[connection]\r\nhostname=old.example\r\nport=5\r\n");
    start({"--host", "example.org", "--port", "70000"});
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
    EXPECT_EQ(readConfig(), "[connection]\r\nhostname=example.org\r\nport=65535\r\n\r\n");
}

TEST_F(Poklady, AnUnreadableSettingsFileEndsStartUpWithApplicationErrorAndExitCodeOne)
{
    // A folder in the file's place exists but cannot be read as a file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("config.ini")));
    start();
    const auto box = m_session.waitForWindow("^Application Error$");
    ASSERT_TRUE(box.has_value());
    EXPECT_FALSE(m_session.hasWindow(MainWindowTitle));
    press(*box, "Return");
    EXPECT_EQ(m_program->waitForExit(20s), 1);
    EXPECT_FALSE(m_session.hasWindow(MainWindowTitle));
}

TEST_F(Poklady, TheMainWindowIsShownOnlyOnceTheSettingsHaveBeenRead)
{
    // Reading a named pipe waits for its writer, so start-up stands still while it reads.
    const QByteArray pipePath = QFile::encodeName(configFile());
    ASSERT_EQ(mkfifo(pipePath.constData(), 0600), 0);
    start();
    // A writer's open succeeds once the program has opened the pipe to read it.
    int pipe = -1;
    ASSERT_TRUE(pollFor([&] {
        pipe = open(pipePath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return pipe >= 0;
    }));
    // A window shown before the reading is on the screen well within this.
    EXPECT_FALSE(m_session.waitForWindow(MainWindowTitle, 3000).has_value())
        << "shown while the settings were being read";
    const std::string settings = "[connection]\r\nhostname=example\r\nport=99\r\n";
    EXPECT_EQ(write(pipe, settings.data(), settings.size()), static_cast<ssize_t>(settings.size()));
    close(pipe);
    // The save at closing reads the file again: a regular one from here on.
    ASSERT_EQ(unlink(pipePath.constData()), 0);
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
    EXPECT_EQ(readConfig(), "[connection]\r\nhostname=example\r\nport=99\r\n\r\n");
}

namespace {

// A window property as xprop prints it, or an empty text.
std::string property(const std::string &window, const std::string &name)
{
    return outputOf({"xprop", "-id", window, name}).value_or(std::string());
}

// The dialog's frame where the frames' centres meet, the halves rounded towards zero, as the
// window manager shows both.
QPoint centredOn(const QRect &owner, const QRect &dialog)
{
    return owner.topLeft() +
           QPoint((owner.width() - dialog.width()) / 2, (owner.height() - dialog.height()) / 2);
}

} // namespace

TEST_F(Poklady, TheDialogBelongsToTheMainWindowAndOpensCentredOnItsFrameEveryTime)
{
    start();
    const auto window = m_session.waitForWindow(MainWindowTitle);
    ASSERT_TRUE(window.has_value());
    // The program's icon, 32 x 32 pixels, on the main window.
    EXPECT_NE(property(*window, "_NET_WM_ICON").find("32 x 32"), std::string::npos)
        << property(*window, "_NET_WM_ICON").substr(0, 200);

    const QPoint places[] = {{40, 30}, {300, 200}};
    for (const QPoint &place : places) {
        SCOPED_TRACE(place.x());
        ASSERT_TRUE(xTool({"xdotool", "windowmove", "--sync", *window, std::to_string(place.x()),
                           std::to_string(place.y())}));
        const QRect owner = m_session.frameArea(*window);
        click(*window, menuItem(*window, 1));
        const auto dialog = m_session.waitForWindow(OptionsTitle);
        ASSERT_TRUE(dialog.has_value());
        QRect frame;
        // The window manager sets the frame's extents once it has framed the dialog.
        ASSERT_TRUE(pollFor([&] {
            frame = m_session.frameArea(*dialog);
            return frame.isValid();
        }));
        EXPECT_EQ(frame.topLeft(), centredOn(owner, frame))
            << "the main window's frame " << owner.x() << ", " << owner.y() << ", " << owner.width()
            << " x " << owner.height() << "; the dialog's " << frame.width() << " x "
            << frame.height();

        // Transient for the main window, so that it stays above it without a taskbar button.
        const std::string transient = property(*dialog, "WM_TRANSIENT_FOR");
        const auto hex = transient.find("0x");
        ASSERT_NE(hex, std::string::npos) << transient;
        EXPECT_EQ(std::stoul(transient.substr(hex), nullptr, 16), std::stoul(*window));
        EXPECT_NE(property(*dialog, "_NET_WM_ICON").find("32 x 32"), std::string::npos);

        press(*dialog, "Return");
        ASSERT_TRUE(pollFor([&] { return !m_session.hasWindow(OptionsTitle); }));
    }
    closeByWindowManager(*window);
    EXPECT_EQ(m_program->waitForExit(20s), 0);
}

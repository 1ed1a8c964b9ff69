/*
 * Runs the POKLADY_MATCH program as a user would and checks its table, its JSON, its exit codes,
 * the files it saves and the processes it leaves behind. Games are played on servers that the
 * program starts itself, on a ServerProcess, on small HTTP servers written in the test, or against
 * a port that refuses or never answers. seeded() fixes the boards, which lets one run be compared
 * with another. Saved replies are checked through a GameStore, through POKLADY_AI and through the
 * program's own replay. The process tests read /proc and send signals, so they need Linux.
 */
#include "server/gamestore.h"
#include "support/printers.h"
#include "support/programrun.h"
#include "support/serverprocess.h"
#include "support/serverthread.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

// Leaves the exit code to the caller, so it also serves runs that are meant to fail.
ProgramRun match(const QStringList &arguments)
{
    return runProgram(QStringLiteral(POKLADY_MATCH), arguments);
}

// For runs in which no game fails, as a failed game makes the exit code 1. The check does not stop
// the test; if the output is not JSON, parse() throws and GoogleTest reports that as the failure.
json matchJson(const QStringList &arguments)
{
    const ProgramRun result = match(arguments + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return json::parse(result.out.toStdString());
}

// The strategy may be a list such as "greedy,best", which makes several entrants. The seed's value
// has to stay at index 2, where TheSameSeedGivesTheSameGamesTwiceAndWhateverTheJobs replaces it.
QStringList seeded(const char *strategy, int games, int jobs)
{
    return {QStringLiteral("--local"),   QStringLiteral("--seed"), QStringLiteral("20261222"),
            QStringLiteral("--games"),   QString::number(games),   QStringLiteral("--strategy"),
            QString::fromUtf8(strategy), QStringLiteral("--jobs"), QString::number(jobs)};
}

// The pids of the running poklady-server processes whose parent is parent.
std::vector<pid_t> serverChildren(qint64 parent)
{
    std::vector<pid_t> children;
    // Folders in /proc with a number for a name are processes; the others are skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        // A process may end between the listing and this read. The line then stays empty, no
        // bracket is found and the entry is skipped.
        std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
        std::string line;
        std::getline(stat, line);
        // The name stands in brackets and may itself hold spaces or brackets, so the fields after
        // it are counted from the last one. "poklady-server" has 14 characters and fits the 15
        // that the kernel keeps of a name.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(poklady-server)") == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        // The state and the parent's pid follow the name. A process in state Z has ended and waits
        // only for its parent to collect it, so it does not count as running.
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == parent && state != 'Z')
            children.push_back(pid);
    }
    return children;
}

// A process that is gone leaves the line empty, so no bracket is found and the answer is false. A
// zombie counts as ended too, since the time at which it is collected depends on its parent and
// not on the process.
bool isRunning(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 1, 3, " Z ") != 0;
}

TEST(PokladyMatch, PlaysWholeSeededGamesWithEachStrategy)
{
    for (const char *strategy : {"greedy", "plan", "best"}) {
        SCOPED_TRACE(strategy);
        const json report = matchJson(seeded(strategy, 3, 1));
        ASSERT_EQ(report["games"].size(), 3u);
        for (const json &game : report["games"]) {
            EXPECT_EQ(game["ending"], "konec hry");
            // Each game's number in the run, whichever server dealt it.
            EXPECT_EQ(game["id"], game["game"]);
            EXPECT_GT(game["moves"], 0);
            // The games are dealt with 100 moves when --moves is not given.
            EXPECT_LE(game["moves"], 100);
            EXPECT_TRUE(game["message"].get<std::string>().starts_with("Konec hry: "));
            EXPECT_GT(game["delivered"], 0);
        }
    }
}

TEST(PokladyMatch, SummaryFiguresComeFromThePerGameLines)
{
    // Two jobs finish games in an order of their own, but the table must still list them from 1 to
    // 4.
    const ProgramRun result = match(seeded("greedy", 4, 2));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts);
    // One heading, four games and four lines of summary; the empty lines have been dropped.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("   hra     id  tahy  nese  odneseno  optimum  konec"));
    // Groups 1 to 6 are the number columns in the heading's order, so 3 is the moves, 5 the
    // delivered value and 6 the optimum. Group 7 is the server's closing line and group 8 the
    // delivered value inside it.
    static const QRegularExpression gameLine(QStringLiteral(
        "^ +(\\d+) +(\\d+) +(\\d+) +(\\d+) +(\\d+) +(\\d+)  (Konec hry: .*Odneseno: (\\d+).*)$"));
    int sum = 0;
    int optimum = 0;
    // Larger than a game's delivery, so that the first game sets the minimum.
    int least = 1 << 30;
    int most = 0;
    int moves = 0;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QRegularExpressionMatch m = gameLine.match(lines[i]);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toInt(), i);
        EXPECT_EQ(m.captured(2).toInt(), i);
        const int delivered = m.captured(5).toInt();
        // The final delivery shows only in the server's line.
        EXPECT_EQ(delivered, m.captured(8).toInt());
        // The optimum is an upper bound for the strategy, so a game above it would mean that one
        // of the two figures is wrong.
        EXPECT_LE(delivered, m.captured(6).toInt());
        optimum += m.captured(6).toInt();
        sum += delivered;
        least = std::min(least, delivered);
        most = std::max(most, delivered);
        moves += m.captured(3).toInt();
    }
    EXPECT_EQ(lines[5], QStringLiteral("Her: 4"));
    // The table rounds to two places and writes a decimal comma.
    EXPECT_EQ(lines[6], QStringLiteral("Odneseno: průměr %1, nejméně %2, nejvíce %3")
                            .arg(QString::number(sum / 4.0, 'f', 2).replace(u'.', u','))
                            .arg(least)
                            .arg(most));
    // The percentage is the ratio of the sums, not the mean of the games' ratios. With 50 of 100
    // and 30 of 40 delivered it is 80 / 140, or 57.14 %, where the mean of the ratios would be
    // 62.5 %.
    EXPECT_EQ(lines[7],
              QStringLiteral("Optimum: průměr %1, odneseno %2 % z něj")
                  .arg(QString::number(optimum / 4.0, 'f', 2).replace(u'.', u','))
                  .arg(QString::number(100.0 * sum / optimum, 'f', 2).replace(u'.', u',')));
    // The time and the rate change with each run, so only the text around them is compared here.
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Tahů: %1 za ").arg(moves)))
        << lines[8].toStdString();
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral(" tahů za sekundu")));

    // A second run from the same seed plays the same games, so the sums from the table apply to
    // it. JSON gives the figures unrounded, hence the comparison as doubles.
    const json report = matchJson(seeded("greedy", 4, 2));
    EXPECT_EQ(report["summary"]["games"], 4);
    EXPECT_DOUBLE_EQ(report["summary"]["delivered"]["mean"].get<double>(), sum / 4.0);
    EXPECT_EQ(report["summary"]["delivered"]["min"], least);
    EXPECT_EQ(report["summary"]["delivered"]["max"], most);
    EXPECT_EQ(report["summary"]["moves"], moves);
    EXPECT_DOUBLE_EQ(report["summary"]["optimum"]["mean"].get<double>(), optimum / 4.0);
    EXPECT_DOUBLE_EQ(report["summary"]["optimum"]["share"].get<double>(),
                     static_cast<double>(sum) / optimum);
    // The run's time is stored, and the rate is the run's moves over it, not a game's.
    const double seconds = report["summary"]["seconds"].get<double>();
    EXPECT_GT(seconds, 0);
    // The tolerance is relative, one part in a thousand million, as the rate may be large and the
    // division may round differently.
    EXPECT_NEAR(report["summary"]["movesPerSecond"].get<double>(), moves / seconds,
                1e-9 * moves / seconds);
}

TEST(PokladyMatch, OneServerOfASeedDealsTheGamesOfTheLocalRunFromIt)
{
    ServerProcess server(
        QStringLiteral(POKLADY_SERVER),
        {QStringLiteral("--quiet"), QStringLiteral("--seed"), QStringLiteral("20261222")});
    ASSERT_NE(server.port(), 0);
    // Three jobs split the local games among servers, while the server above deals all three in a
    // row. Whole game objects are compared, ids and optimum included.
    const json local = matchJson(seeded("greedy", 3, 3))["games"];
    // No strategy is named, so the comparison also needs the default one to play as greedy does.
    const json remote = matchJson({QStringLiteral("--port"), QString::number(server.port()),
                                   QStringLiteral("--games"), QStringLiteral("3")})["games"];
    EXPECT_EQ(remote, local);
}

TEST(PokladyMatch, AGameOnAGivenServerShowsTheIdThatServerGaveIt)
{
    ServerProcess server(QStringLiteral(POKLADY_SERVER), {QStringLiteral("--quiet")});
    ASSERT_NE(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    // The test takes id 1 for itself, so the run's first game gets 2. Its number within the run
    // would be 1, which tells the two apart.
    ASSERT_TRUE(client.Get("/start"));
    const json games = matchJson({QStringLiteral("--port"), QString::number(server.port()),
                                  QStringLiteral("--games"), QStringLiteral("2")})["games"];
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0]["id"], 2);
    EXPECT_EQ(games[1]["id"], 3);
}

// The boards behind the README's figures stay as they were published.
TEST(PokladyMatch, TheLocalGamesOfSeedOneDeliverWhatWasPublished)
{
    // Names neither a strategy nor a number of jobs, so a change to those defaults can move these
    // figures as well as a change to the dealing of boards.
    const json games =
        matchJson({QStringLiteral("--local"), QStringLiteral("--seed"), QStringLiteral("1"),
                   QStringLiteral("--games"), QStringLiteral("3")})["games"];
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0]["delivered"], 124);
    EXPECT_EQ(games[1]["delivered"], 108);
    EXPECT_EQ(games[2]["delivered"], 160);
}

TEST(PokladyMatch, KeepsAJobsRequestsOnOneConnection)
{
    ServerProcess server(
        QStringLiteral(POKLADY_SERVER),
        {QStringLiteral("--quiet"), QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_NE(server.port(), 0);
    // Passes the requests on to the server and notes the connection each came on.
    std::mutex mutex;
    // The proxy's handlers run on httplib's threads, so the list is guarded by the mutex. Both are
    // declared before the proxy and so outlive it.
    std::vector<int> ports;
    ServerThread proxy([&](httplib::Server &http) {
        // An httplib server closes a kept connection after a set number of requests. The limit is
        // raised far above what three games send, so that the proxy itself does not cause a second
        // connection.
        http.set_keep_alive_max_count(100000);
        // Without it, each reply on a kept connection waits for a delayed acknowledgement.
        http.set_tcp_nodelay(true);
        http.Get(".*", [&](const httplib::Request &request, httplib::Response &response) {
            {
                const std::lock_guard lock(mutex);
                ports.push_back(request.remote_port);
            }
            // A new client for each request is fine here: the ports noted are those between the
            // program and the proxy, not those behind it.
            httplib::Client client("127.0.0.1", server.port());
            // The target holds the query as well as the path, so the request reaches the server
            // complete.
            const auto reply = client.Get(request.target);
            if (reply)
                response.set_content(reply->body, "text/plain");
            else
                response.status = 502;
        });
    });
    const json games = matchJson({QStringLiteral("--port"), QString::number(proxy.port()),
                                  QStringLiteral("--games"), QStringLiteral("3")})["games"];
    ASSERT_EQ(games.size(), 3u);
    const std::lock_guard lock(mutex);
    // More requests than games, so there were moves and not just three starts; otherwise the
    // single port below would show little.
    EXPECT_GT(ports.size(), 3u);
    // Connections open side by side from one address to one server differ in the client's port, so
    // a single distinct port stands for a single kept connection.
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 1u);
}

TEST(PokladyMatch, AGameWithNothingToFetchEndsWell)
{
    // A board without treasures: the autopilot's first step sends nothing.
    std::string board = "1\n100\n+ . . . . . . . . . \n";
    for (int y = 1; y < 10; ++y)
        board += ". . . . . . . . . . \n";
    // The player starts at home in the corner with nothing carried and nothing delivered.
    board += "1 1 0 0\n";
    // Only /start has a handler, so a move would be answered with httplib's 404 and not with a
    // board.
    ServerThread server([&board](httplib::Server &http) {
        http.Get("/start", [&board](const httplib::Request &, httplib::Response &response) {
            response.set_content(board, "text/plain");
        });
    });
    const ProgramRun run =
        match({QStringLiteral("--port"), QString::number(server.port()), QStringLiteral("--games"),
               QStringLiteral("2"), QStringLiteral("--json")});
    // Having nothing to collect is an ordinary ending, so the exit code stays 0.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const json report = json::parse(run.out.toStdString());
    for (const json &game : report["games"])
        EXPECT_EQ(game["ending"], "nic k sebrání");
}

TEST(PokladyMatch, RefusesToSaveIntoAGameFolderThatHoldsRepliesAndChangesNothing)
{
    QTemporaryDir dir;
    // The clash is with the second of three games. A check made game by game would already have
    // created game-0001 when it came to this folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("game-0002")));
    QFile earlier(dir.filePath(QStringLiteral("game-0002/reply-0001.txt")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("1\n");
    earlier.close();
    // Lists folders as well as files, at all depths. The iterator gives no fixed order, so the
    // list is sorted before it is compared.
    const auto listing = [&dir] {
        QStringList entries;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        return entries;
    };
    const QStringList before = listing();

    const ProgramRun run =
        match(seeded("greedy", 3, 1) + QStringList{QStringLiteral("--save"), dir.path()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "Složka " + dir.filePath(QStringLiteral("game-0002")).toUtf8() +
                           " už obsahuje odpovědi jiné hry; zvolte jinou složku pro --save nebo ji "
                           "vyprázdněte.\n");
    EXPECT_EQ(listing(), before);
    // The listing holds names only, so the contents are read again to show that the file was not
    // overwritten.
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "1\n");
}

// The best strategy brings home each board's optimum; with a rival, handed on to the local
// servers as the board sizes are, the optimum is the most the rival leaves, and new treasures
// leave it empty.
TEST(PokladyMatch, BestDeliversTheOptimumAndTheLocalServersTakeTheGameOptions)
{
    // Few treasures and 30 moves keep the boards small, and the limits checked below also show
    // that the options reached the local servers.
    const json alone = matchJson(seeded("best", 5, 5) +
                                 QStringList{QStringLiteral("--treasures"), QStringLiteral("6"),
                                             QStringLiteral("--moves"), QStringLiteral("30")});
    for (const json &game : alone["games"]) {
        EXPECT_NE(game["ending"], "chyba");
        EXPECT_LE(game["moves"], 30);
        // The optimum comes from the program's own calculation, so equality says that the games
        // played out as it was calculated.
        EXPECT_EQ(game["delivered"], game["optimum"]);
    }
    // Exact comparison works, because equal sums divide to exactly 1.
    EXPECT_EQ(alone["summary"]["optimum"]["share"], 1.0);

    const json rival = matchJson(seeded("best", 3, 3) + QStringList{QStringLiteral("--rival")});
    for (const json &game : rival["games"]) {
        // The optimum with a rival is only a bound, as the rival may take what the strategy was
        // going for.
        EXPECT_LE(game["delivered"], game["optimum"]);
        EXPECT_TRUE(game["message"].get<std::string>().find("soupeř odnesl") != std::string::npos);
    }
    EXPECT_LE(rival["summary"]["optimum"]["share"], 1.0);

    // Uses match() and not matchJson(), which expects exit code 0, while a game that ends with an
    // error makes it 1.
    for (const QStringList &withRival : {QStringList{QStringLiteral("--rival")}, QStringList{}}) {
        // The greedy walks treat treasures as walls, so new ones may cut a walk off and end a
        // game with an error.
        const json dealing = json::parse(
            match(seeded("greedy", 2, 2) + withRival +
                  QStringList{QStringLiteral("--new-treasures"), QStringLiteral("--json")})
                .out.toStdString());
        for (const json &game : dealing["games"])
            EXPECT_TRUE(game["optimum"].is_null());
        EXPECT_TRUE(dealing["summary"]["optimum"].is_null());
    }
}

// The move that took the player from one reply's line to the next one's.
server::Direction moveBetween(const QString &before, const QString &after)
{
    const auto position = [](const QString &reply) {
        const QStringList fields = reply.split(u'\n')[12].split(u' ');
        return std::pair{fields[0].toInt(), fields[1].toInt()};
    };
    const auto [x, y] = position(before);
    const auto [toX, toY] = position(after);
    using enum server::Direction;
    // Rows grow downwards, so a larger y means Down. Up is what remains, and it would also be the
    // answer for two equal positions; the replies passed in must therefore lie one move apart.
    return toX < x ? Left : toX > x ? Right : toY > y ? Down : Up;
}

// Every reply of the saved games is the one that a game store of those rules gives for the
// same moves.
TEST(PokladyMatch, TheLocalServersPlayByTheRuleOptions)
{
    // One value feeds both sides: ruleArguments() turns it into options for the run, and the
    // stores below take it directly, so the two cannot drift apart.
    const server::GameRules rules{server::RivalTarget::MostValuable, true, true, 2, true};
    QTemporaryDir dir;
    QStringList arguments =
        seeded("greedy", 2, 2) +
        QStringList{QStringLiteral("--save"), dir.path(), QStringLiteral("--rival")};
    for (const std::string &argument : server::ruleArguments(rules))
        arguments << QString::fromStdString(argument);
    const ProgramRun run = match(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        // Game 1 is dealt from seed 20261222 and game 2 from 20261223, so each game can be dealt
        // again by a store of its own.
        server::GameStore store({20261222u + static_cast<unsigned>(game) - 1, 100, 10, true},
                                rules);
        const QDir folder(dir.filePath(QStringLiteral("game-000%1").arg(game)));
        QString before;
        int compared = 0;
        // The numbers are padded to four digits, so order by name is the order of play.
        for (const QString &file :
             folder.entryList({QStringLiteral("reply-*.txt")}, QDir::Files, QDir::Name)) {
            QFile saved(folder.filePath(file));
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            const QString reply = QString::fromUtf8(saved.readAll());
            // Which move a refusal or the end answered does not show; neither changes a state.
            if (reply.startsWith(u"Chyba") || reply.startsWith(u"Konec hry"))
                continue;
            // The first reply has nothing before it and must be the start. The id is 1 for both
            // games, because each store deals a single game, as does each of the two jobs'
            // servers.
            const std::string expected = before.isEmpty()
                                             ? store.start()
                                             : store.move(1, moveBetween(before, reply)).value();
            ASSERT_EQ(reply.toStdString(), expected) << file.toStdString();
            // Skipped replies do not get here, so the next move is worked out from the last reply
            // that showed a board.
            before = reply;
            ++compared;
        }
        // Without this the test would also pass if the folder were empty or nearly all replies
        // were skipped.
        EXPECT_GT(compared, 50);
    }
}

TEST(PokladyMatch, TheSameSeedGivesTheSameGamesTwiceAndWhateverTheJobs)
{
    for (const char *strategy : {"greedy", "plan"}) {
        SCOPED_TRACE(strategy);
        // The run with one job is the reference: repeated once as it was, then with 3 and with 8
        // jobs for the 10 games.
        const json once = matchJson(seeded(strategy, 10, 1))["games"];
        EXPECT_EQ(matchJson(seeded(strategy, 10, 1))["games"], once);
        EXPECT_EQ(matchJson(seeded(strategy, 10, 3))["games"], once);
        EXPECT_EQ(matchJson(seeded(strategy, 10, 8))["games"], once);
    }
    // The jobs take a few games at a time, each on a server that deals them in a row.
    const json many = matchJson(seeded("greedy", 40, 1))["games"];
    // With 40 games and 3 jobs a job comes back for more, so boards must stay right across several
    // batches.
    EXPECT_EQ(matchJson(seeded("greedy", 40, 3))["games"], many);
    // Game 3 of a run from seed S is game 1 of a run from seed S + 2.
    QStringList third = seeded("greedy", 1, 1);
    // Index 2 is the seed's value in the list that seeded() returns; 20261224 is 20261222 + 2.
    third[2] = QStringLiteral("20261224");
    json alone = matchJson(third)["games"][0];
    json inRun = matchJson(seeded("greedy", 3, 1))["games"][2];
    // The numbers differ by design, 1 in one run and 3 in the other, so they are taken out.
    // erase() returns how many keys it removed, so 1 also shows that the field was there.
    for (const char *numbering : {"game", "id"}) {
        EXPECT_EQ(alone.erase(numbering), 1u);
        EXPECT_EQ(inRun.erase(numbering), 1u);
    }
    EXPECT_EQ(alone, inRun);
}

TEST(PokladyMatch, OneLocalServerDealsAJobsGamesInARow)
{
    QTemporaryDir dir;
    // The report is not needed; matchJson() still checks that the run ended with exit code 0.
    matchJson(seeded("greedy", 4, 1) + QStringList{QStringLiteral("--save"), dir.path()});
    for (int game = 1; game <= 4; ++game) {
        SCOPED_TRACE(game);
        QFile start(dir.filePath(QStringLiteral("game-000%1/reply-0001.txt").arg(game)));
        ASSERT_TRUE(start.open(QIODevice::ReadOnly));
        // The id that the server gave the game counts the games it dealt.
        EXPECT_EQ(start.readLine(), QByteArray::number(game) + "\n");
    }
}

// A game whose replies cannot be saved fails alone; the games after it keep their boards and
// ids.
TEST(PokladyMatch, AGameThatCannotBeSavedCostsOnlyItself)
{
    QTemporaryDir dir;
    // Game 2's folder cannot be made; game 4's first reply cannot be written.
    QFile file(dir.filePath(QStringLiteral("game-0002")));
    // A plain file already has the name that the game's folder needs.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The reply's name is taken by a folder, which cannot be opened for writing. It does not count
    // as a saved reply either, or the whole run would be refused with exit code 2.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("game-0004/reply-0001.txt")));

    const ProgramRun run =
        match(seeded("greedy", 5, 1) +
              QStringList{QStringLiteral("--save"), dir.path(), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    const json games = json::parse(run.out.toStdString())["games"];
    // The same games without saving are the reference for those that should be unharmed.
    const json unsaved = matchJson(seeded("greedy", 5, 1))["games"];
    ASSERT_EQ(games.size(), 5u);
    // Indexes start at 0, so these are games 1, 3 and 5. Whole objects are compared, so their ids
    // must not shift because of the failed games.
    for (const int i : {0, 2, 4})
        EXPECT_EQ(games[i], unsaved[i]) << "game " << i + 1;
    for (const int i : {1, 3}) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(games[i]["ending"], "chyba");
        // No game started as far as the run knows.
        EXPECT_EQ(games[i]["id"], 0);
        EXPECT_EQ(games[i]["moves"], 0);
    }
    EXPECT_EQ(games[1]["message"], "Složku " +
                                       dir.filePath(QStringLiteral("game-0002")).toStdString() +
                                       " nelze vytvořit.");
    // Only the start is compared, which leaves open what the message says after it.
    EXPECT_TRUE(games[3]["message"].get<std::string>().starts_with(
        "Soubor " + dir.filePath(QStringLiteral("game-0004/reply-0001.txt")).toStdString() +
        " nelze zapsat"));
}

TEST(PokladyMatch, ALocalServerThatDiesCostsOnlyTheGameItServed)
{
    QProcess process;
    // One job means one server at a time, and 200 games leave time to find and kill it while the
    // run still goes on.
    process.start(QStringLiteral(POKLADY_MATCH),
                  seeded("greedy", 200, 1) + QStringList{QStringLiteral("--json")});
    ASSERT_TRUE(process.waitForStarted());
    std::vector<pid_t> servers;
    // Looks every 20 ms, for about 4 s at most, as the server starts some time after the program
    // does.
    for (int i = 0; i < 200 && servers.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        servers = serverChildren(process.processId());
    }
    ASSERT_EQ(servers.size(), 1u);
    kill(servers.front(), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const json games = json::parse(process.readAllStandardOutput().toStdString())["games"];
    ASSERT_EQ(games.size(), 200u);
    int failed = 0;
    for (const json &game : games)
        failed += game["ending"] == "chyba" ? 1 : 0;
    // The game in progress is lost. A count of 0 would mean that the kill went unnoticed, a higher
    // one that games after it were lost too.
    EXPECT_EQ(failed, 1);
    // The last game can end normally only if a new server took over from the killed one.
    EXPECT_EQ(games.back()["ending"], "konec hry");
}

TEST(PokladyMatch, SavedRepliesReadBackToTheGamesLastState)
{
    QTemporaryDir dir;
    const json report =
        matchJson(seeded("plan", 2, 2) + QStringList{QStringLiteral("--save"), dir.path()});
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        const QDir folder(dir.filePath(QStringLiteral("game-000%1").arg(game)));
        const QStringList files =
            folder.entryList({QStringLiteral("reply-*.txt")}, QDir::Files, QDir::Name);
        const json &line = report["games"][game - 1];
        const int moves = line["moves"].get<int>();
        // The start's reply and one for every move.
        ASSERT_EQ(files.size(), moves + 1);
        EXPECT_EQ(files.front(), QStringLiteral("reply-0001.txt"));
        // The number is padded with zeros to four digits: after 37 moves the last file is
        // reply-0038.txt.
        EXPECT_EQ(files.back(), QStringLiteral("reply-%1.txt").arg(moves + 1, 4, 10, QChar(u'0')));
        // The game's folder stands for its replies in order.
        const ProgramRun ai = runProgram(QStringLiteral(POKLADY_AI), {folder.path()});
        ASSERT_EQ(ai.exitCode, 0) << ai.err.toStdString();
        const json replay = json::parse(ai.out.toStdString());
        EXPECT_EQ(replay["outcomes"].back(), "game-over");
        EXPECT_EQ(replay["messages"].back(), line["message"]);
        // The closing message carries no board, and once the game is over the state's id is -1.
        EXPECT_EQ(replay["state"]["GameId"], -1);
        // Each reply beside the request that asked for it.
        ASSERT_EQ(replay["requests"].size(), files.size());
        EXPECT_EQ(replay["requests"][0], "start");
        // A move is recorded as one letter, unlike the word for the start.
        EXPECT_EQ(replay["requests"][1].get<std::string>().size(), 1u);
        // The state keeps the counters of the reply before the last.
        EXPECT_EQ(replay["state"]["MovesLeft"], 100 - moves + 1);
        // The last reply shows no counters, so the state is one move old. If the delivered value
        // did not change in that move, the carried one must agree too. If it did change, the
        // player brought the load home and carries 0.
        if (line["delivered"] == replay["state"]["Delivered"])
            EXPECT_EQ(replay["state"]["Carried"], line["carried"]);
        else
            EXPECT_EQ(line["carried"], 0);
    }
}

TEST(PokladyMatch, ReplayShowsTheSavedGameAsWatchShowedItAndScoresItAgain)
{
    QTemporaryDir dir;
    // No delay, so that the boards follow each other at once.
    const QStringList watched{QStringLiteral("--watch"), QStringLiteral("--delay"),
                              QStringLiteral("0"), QStringLiteral("--save"), dir.path()};
    // Under a rival rule of its own, which the replay's optimum must follow too.
    const ProgramRun played =
        match(seeded("best", 1, 1) + watched +
              QStringList{QStringLiteral("--rival"), QStringLiteral("--rival-rule"),
                          QStringLiteral("most-valuable")});
    ASSERT_EQ(played.exitCode, 0) << played.err.toStdString();
    const QString folder = dir.filePath(QStringLiteral("game-0001"));
    const ProgramRun replayed =
        match({QStringLiteral("--replay"), folder, QStringLiteral("--delay"), QStringLiteral("0")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err.toStdString();
    // The same boards, then the game's line as the run's table gave it.
    const qsizetype table = played.out.indexOf("   hra     id");
    // The boards come before the table, so the heading cannot be at the very start.
    ASSERT_GT(table, 0);
    const QByteArray gameLine = played.out.mid(table).split('\n')[1];
    // With runs of spaces reduced to one, index 5 is the optimum, the sixth column. A missing
    // value would read as 0 or as some word, and comparing two such lines would prove little.
    ASSERT_TRUE(QString::fromUtf8(gameLine).simplified().split(' ')[5].toInt() > 0)
        << "no optimum in " << gameLine.toStdString();
    // The output must match as a whole: the boards up to the table, the heading and one game's
    // line, with no summary after it.
    EXPECT_EQ(replayed.out, played.out.left(table) +
                                "   hra     id  tahy  nese  odneseno  "
                                "optimum  konec\n" +
                                gameLine + "\n");

    QFile manifestFile(QDir(folder).filePath(QStringLiteral("game.json")));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    // The manifest keeps what the replies cannot tell, such as the strategy, the seed and the
    // rival's rule.
    const json manifest = json::parse(manifestFile.readAll().toStdString());
    EXPECT_EQ(manifest["program"], "poklady-match " POKLADY_VERSION);
    EXPECT_EQ(manifest["entrant"]["strategy"], "best");
    EXPECT_EQ(manifest["server"]["seed"], 20261222u);
    EXPECT_EQ(manifest["server"]["rival"], true);
    EXPECT_EQ(manifest["server"]["rules"]["rivalRule"], "most-valuable");
    EXPECT_EQ(manifest["result"]["ending"], "konec hry");
    EXPECT_EQ(manifest["result"]["rival"].is_number(), true);

    // The folder above holds the game's folder but no moves.txt of its own, so there is nothing to
    // replay.
    const ProgramRun old = match({QStringLiteral("--replay"), dir.path()});
    EXPECT_EQ(old.exitCode, 2);
    EXPECT_TRUE(old.err.contains("neobsahuje tahy hry (moves.txt)")) << old.err.toStdString();
}

TEST(PokladyMatch, SeveralEntrantsPlayTheSameBoardsAsEachAlone)
{
    // Two jobs take the games two in a row on their servers, each entrant in turn.
    const json both = matchJson(seeded("greedy,best", 16, 2));
    ASSERT_EQ(both["entrants"].size(), 2u);
    EXPECT_EQ(both["entrants"][0]["strategy"], "greedy");
    EXPECT_EQ(both["entrants"][1]["strategy"], "best");
    EXPECT_EQ(both["summary"]["firstSeed"], 20261222u);
    for (const char *strategy : {"greedy", "best"}) {
        SCOPED_TRACE(strategy);
        json alone = matchJson(seeded(strategy, 16, 1))["games"];
        // Entrants are listed in the order in which --strategy named them.
        json inRun = both["entrants"][strategy == std::string("greedy") ? 0 : 1]["games"];
        // Each game of a run with several entrants has a "rival" field, which the run of one
        // entrant lacks. Taken out, the rest must be equal.
        for (json &game : inRun)
            EXPECT_EQ(game.erase("rival"), 1u);
        EXPECT_EQ(inRun, alone);
    }
    double sum = 0;
    int won = 0;
    for (int i = 0; i < 16; ++i) {
        // First entrant minus second: a positive difference is a win for the first, a negative one
        // lowers the mean.
        const int difference = both["entrants"][0]["games"][i]["delivered"].get<int>() -
                               both["entrants"][1]["games"][i]["delivered"].get<int>();
        sum += difference;
        won += difference > 0;
    }
    // The two entrants make one pair. Its mean keeps the sign, so differences of +10 and -4 over
    // two games give 3 and not 7.
    EXPECT_DOUBLE_EQ(both["pairs"][0]["meanDifference"].get<double>(), sum / 16);
    EXPECT_EQ(both["pairs"][0]["record"]["won"], won);

    // Without a seed one is chosen for all: the entrants' first replies are the same boards,
    // below the id that each game's server counted.
    QTemporaryDir dir;
    // With two entrants the games are saved below entrant-1 and entrant-2, each with its own
    // numbering of games.
    const ProgramRun run =
        match({QStringLiteral("--local"), QStringLiteral("--rival"), QStringLiteral("--games"),
               QStringLiteral("2"), QStringLiteral("--strategy"), QStringLiteral("greedy,plan"),
               QStringLiteral("--save"), dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\nHráč 2: plan\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\nproti soupeři ")) << run.out.toStdString();
    for (const char *game : {"game-0001", "game-0002"}) {
        QFile first(QDir(dir.filePath(QStringLiteral("entrant-1")))
                        .filePath(QString::fromUtf8(game) + QStringLiteral("/reply-0001.txt")));
        QFile second(QDir(dir.filePath(QStringLiteral("entrant-2")))
                         .filePath(QString::fromUtf8(game) + QStringLiteral("/reply-0001.txt")));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        const QByteArray firstReply = first.readAll();
        const QByteArray secondReply = second.readAll();
        // Compares from the first line end on, which leaves out the line with the id.
        EXPECT_EQ(firstReply.mid(firstReply.indexOf('\n')),
                  secondReply.mid(secondReply.indexOf('\n')))
            << game;
    }
    // One job played entrant 2's game 1 and then entrant 1's game 2 on one server, so entrant
    // 2's game 2 was the first of a new one; its replay still names it game 2.
    const ProgramRun replayed =
        match({QStringLiteral("--replay"), dir.filePath(QStringLiteral("entrant-2/game-0002")),
               QStringLiteral("--delay"), QStringLiteral("0")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err.toStdString();
    // The output ends with a newline, so splitting it gives an empty last part. With n newlines
    // there are n + 1 parts, and the last line with text is at n - 1.
    const QByteArray line = replayed.out.split('\n').at(replayed.out.count('\n') - 1);
    // The replay shows a single game, number 1 in its table, under the id 2 that the game had in
    // its run.
    EXPECT_TRUE(line.startsWith("     1      2 ")) << line.toStdString();
}

TEST(PokladyMatch, AppendsTheWatchedBoardPlainlyWhenNotOnATerminal)
{
    const ProgramRun result =
        match(seeded("greedy", 1, 1) + QStringList{QStringLiteral("--watch"),
                                                   QStringLiteral("--delay"), QStringLiteral("0")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::string out = result.out.toStdString();
    // An escape character would mean codes that move the cursor or set colours, which have no
    // place in output sent to a file or a pipe.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    // An empty line separates the boards from each other and from the table.
    const QStringList blocks = QString::fromUtf8(result.out).split(QStringLiteral("\n\n"));
    ASSERT_GT(blocks.size(), 2);
    // The game's line is the second of the table. Characters 14 to 18 hold the moves, as the
    // column under "tahy" ends at character 18.
    const int moves = blocks.back().split(u'\n')[1].mid(14, 5).trimmed().toInt();
    // The start, one board for every move, then the table.
    ASSERT_EQ(blocks.size(), moves + 2) << blocks.back().toStdString();
    const QStringList first = blocks.front().split(u'\n');
    // Ten rows of the board and four lines of text below them.
    ASSERT_EQ(first.size(), 14);
    // Each cell is two characters wide: a pair of signs, or a value padded with a space when it
    // has one digit.
    static const QRegularExpression row(QStringLiteral("^(\\.\\.|XX|\\+\\+|@@| \\d|\\d\\d){10}$"));
    for (int y = 0; y < 10; ++y)
        EXPECT_TRUE(row.match(first[y]).hasMatch()) << first[y].toStdString();
    EXPECT_TRUE(first[10].startsWith(QStringLiteral("@@ hráč ")));
    EXPECT_EQ(first[12], QStringLiteral("Nese: 0  Odneseno: 0  Tahů celkem: 100  Tahů zbývá: 100"));
    EXPECT_EQ(first[13], QStringLiteral("Tah: start"));
    // Block 0 is the start, so the block at index moves is the board after the last move, where
    // the closing message belongs.
    EXPECT_TRUE(blocks[moves].contains(QStringLiteral("\nKonec hry: ")));
    EXPECT_TRUE(blocks[moves + 1].startsWith(QStringLiteral("   hra     id")));
}

TEST(PokladyMatch, CtrlCStopsTheLocalServers)
{
    QProcess process;
    // A delay of 1000 between boards keeps the game going long enough to be interrupted.
    process.start(QStringLiteral(POKLADY_MATCH),
                  seeded("greedy", 1, 1) + QStringList{QStringLiteral("--watch"),
                                                       QStringLiteral("--delay"),
                                                       QStringLiteral("1000")});
    ASSERT_TRUE(process.waitForStarted());
    std::vector<pid_t> servers;
    for (int i = 0; i < 200 && servers.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        servers = serverChildren(process.processId());
    }
    ASSERT_EQ(servers.size(), 1u);
    // The signal goes to the program alone, while Ctrl+C in a terminal reaches the whole
    // foreground group. The server therefore gets nothing from the test, and its end depends on
    // the program.
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    // QProcess reports CrashExit for a process ended by a signal, so the program must not turn the
    // interruption into an ordinary exit code.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    bool stopped = false;
    // The server may end a little after the program, so it gets up to about 10 s.
    for (int i = 0; i < 200 && !stopped; ++i) {
        stopped = !isRunning(servers.front());
        if (!stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(stopped);
}

TEST(PokladyMatch, CtrlCStopsTheServerAndBotAfterMoreChildrenThanTheSignalTableHolds)
{
    // A failed game gets a new server, so a bot that fails games 1 to 599 has the job start a
    // server and a bot for each, 1198 in all; each that ends must free its place among the 512
    // that the handler reads, or game 600's server and bot, which holds it up, stay.
    QTemporaryDir dir;
    QProcess process;
    // In the folders of games 600 to 699 the bot writes its pid beside its folder and sleeps; exec
    // keeps the pid the same for the sleep. In the other games it answers X, which fails the game
    // at once. The long --bot-time keeps the sleeping bot from being cut off while the test waits.
    process.start(
        QStringLiteral(POKLADY_MATCH),
        QStringList{QStringLiteral("--local"), QStringLiteral("--seed"), QStringLiteral("1"),
                    QStringLiteral("--games"), QStringLiteral("1000"), QStringLiteral("--bot"),
                    QStringLiteral("case \"$PWD\" in */game-06[0-9][0-9]/bot) "
                                   "echo $$ > ../bot.pid; exec sleep 1000 ;; *) echo X ;; esac"),
                    QStringLiteral("--bot-time"), QStringLiteral("600000"),
                    QStringLiteral("--save"), dir.path()});
    ASSERT_TRUE(process.waitForStarted());
    QFile botPid(dir.filePath(QStringLiteral("game-0600/bot.pid")));
    pid_t bot = 0;
    // Waits up to about two minutes for the 599 failed games. The file may exist before the pid is
    // in it; an empty file reads as 0, and the loop goes on.
    for (int i = 0; i < 2400 && bot <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (botPid.open(QIODevice::ReadOnly)) {
            bot = botPid.readAll().trimmed().toInt();
            botPid.close();
        }
    }
    std::vector<pid_t> children;
    for (int i = 0; i < 200 && children.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        children = serverChildren(process.processId());
    }
    // Sent before the checks below, so that the program has been stopped even if one of them ends
    // the test.
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_GT(bot, 0);
    ASSERT_FALSE(children.empty());
    // The bot and the servers must meet the same end, so they are checked in one loop.
    children.push_back(bot);
    for (const pid_t child : children) {
        bool stopped = false;
        for (int i = 0; i < 100 && !stopped; ++i) {
            stopped = !isRunning(child);
            if (!stopped)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(stopped) << child;
        // A process left running is killed here, so that a failure does not leave a server or a
        // long sleep on the machine.
        if (!stopped)
            kill(child, SIGKILL);
    }
}

// A loopback port that was free a moment ago; listening, it takes connections and never
// answers.
class LoopbackPort
{
public:
    LoopbackPort() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        // The port stays 0, which asks the system for a free one; getsockname() then tells which
        // it chose. As long as the socket is bound and does not listen, connections to that port
        // are refused.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr *>(&address), length), 0);
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    // Gives the port back, so the object has to live as long as the test relies on the port.
    ~LoopbackPort() { close(m_socket); }

    // A copy would close the same descriptor a second time.
    LoopbackPort(const LoopbackPort &) = delete;
    LoopbackPort &operator=(const LoopbackPort &) = delete;

    // The kernel completes connections to a listening socket by itself. As accept() is never
    // called, a client connects, sends its request and waits.
    void listenSilently() { EXPECT_EQ(listen(m_socket, 8), 0); }
    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

TEST(PokladyMatch, StopsBeforeTheFirstGameWithOneLineWhenTheRunCannotStart)
{
    // Bound but not listening: nothing takes a connection there.
    const LoopbackPort unreachable;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("soubor")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder cannot be made below a plain file, whatever the user's rights.
    const QString underAFile = dir.filePath(QStringLiteral("soubor/hry"));
    const QString entrantFile = dir.filePath(QStringLiteral("entrant-2"));
    QFile entrantAsFile(entrantFile);
    // Takes the name that the second entrant's folder needs, so a run of two entrants cannot save
    // while a run of one could.
    ASSERT_TRUE(entrantAsFile.open(QIODevice::WriteOnly));
    entrantAsFile.close();
    // Never created by the test, so if it exists at the end, the program made it.
    const QString fresh = dir.filePath(QStringLiteral("nova"));
    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArray line;
    } cases[] = {
        {"an unreachable server",
         {QStringLiteral("--port"), QString::number(unreachable.port()), QStringLiteral("--games"),
          QStringLiteral("3"), QStringLiteral("--save"), fresh},
         "Nelze se připojit k serveru 127.0.0.1 na portu " +
             QByteArray::number(unreachable.port()) + ": server spojení odmítl\n"},
        {"a save folder under a file",
         seeded("greedy", 3, 1) + QStringList{QStringLiteral("--save"), underAFile},
         "Do složky " + underAFile.toUtf8() + " pro --save nelze zapisovat.\n"},
        {"an entrant's folder that is a file",
         seeded("greedy,plan", 3, 1) + QStringList{QStringLiteral("--save"), dir.path()},
         "Do složky " + entrantFile.toUtf8() + " pro --save nelze zapisovat.\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Neither the table nor the JSON of games never played.
        for (const QStringList &format : {QStringList{}, QStringList{QStringLiteral("--json")}}) {
            const ProgramRun result = match(row.arguments + format);
            // A run that cannot start gives 1, while wrong arguments give 2.
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
            // The whole of standard error is compared, so nothing may be added to the one line.
            EXPECT_EQ(result.err, row.line);
        }
    }
    // The server is asked first, so that a run it stops leaves no folder behind.
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(PokladyMatch, AGameWhoseServerDoesNotAnswerInTimeEndsWithTheReason)
{
    LoopbackPort silent;
    silent.listenSilently();
    // Two jobs let the two games wait out their limit of 1 s side by side.
    const QStringList run{QStringLiteral("--port"),    QString::number(silent.port()),
                          QStringLiteral("--games"),   QStringLiteral("2"),
                          QStringLiteral("--jobs"),    QStringLiteral("2"),
                          QStringLiteral("--timeout"), QStringLiteral("1"),
                          QStringLiteral("--json")};
    // A bot's games ask the server through the same limit.
    const ProgramRun alone = match(run);
    const ProgramRun withBot =
        match(run + QStringList{QStringLiteral("--bot"), QStringLiteral("sleep 100")});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(withBot.exitCode, 1);
    // With --bot the games are listed under "entrants" even when there is only one; without it
    // they stand at the top of the report.
    const json entrants = json::parse(withBot.out.toStdString())["entrants"];
    ASSERT_EQ(entrants.size(), 1u);
    for (const json &games :
         {json::parse(alone.out.toStdString())["games"], entrants[0]["games"]}) {
        ASSERT_EQ(games.size(), 2u);
        for (const json &game : games) {
            EXPECT_EQ(game["ending"], "chyba");
            // The game fails while it waits for its first board, so the bot's long sleep must not
            // hold up the result.
            EXPECT_EQ(game["moves"], 0);
            EXPECT_EQ(game["message"], "Server 127.0.0.1 na portu " +
                                           std::to_string(silent.port()) + " neodpověděl do 1 s");
        }
    }
}

TEST(PokladyMatch, WithoutAUsableLibcurlTheRunStopsInCzechNamingTheServer)
{
    // A "libcurl.so.4" found before the system's: Qt's core library, which holds none of
    // libcurl's functions.
    Dl_info qtCore{};
    // dladdr() names the library file in which an address lies; qVersion() is a function of Qt's
    // core library.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&qVersion), &qtCore), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(qtCore.dli_fname),
                            dir.filePath(QStringLiteral("libcurl.so.4"))));
    // Kept so that it can be put back. The loader reads the variable when a program starts, so the
    // change affects the program run below and not this process.
    const QByteArray searchPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", dir.path().toLocal8Bit());
    const ProgramRun result =
        match({QStringLiteral("--port"), QStringLiteral("8080"), QStringLiteral("--games"),
               QStringLiteral("1"), QStringLiteral("--json")});
    // A null value means that the variable was not set, which differs from set but empty, so it is
    // removed again and not set to nothing.
    if (searchPath.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", searchPath);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    // The failure comes from the library, before a connection is tried, so it does not matter
    // whether something listens on port 8080.
    EXPECT_EQ(result.err, "Nelze se připojit k serveru 127.0.0.1 na portu 8080. Knihovna libcurl "
                          "nemá funkci curl_global_init\n");
}

TEST(PokladyMatch, RefusesBadArgumentsWithTheUsageAndExitCode2)
{
    // The cases are a value that is not a number, an unknown option, and an option that is valid
    // only together with another one.
    const struct
    {
        QStringList arguments;
        const char *firstLine;
    } cases[] = {
        {{QStringLiteral("--games"), QStringLiteral("x")},
         "Hodnota volby --games musí být celé číslo od 1 do 100000, ne „x“."},
        {{QStringLiteral("--fast")}, "Neznámá volba: --fast"},
        {{QStringLiteral("--seed"), QStringLiteral("1")}, "Volba --seed platí jen s --local."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.firstLine);
        const ProgramRun result = match(row.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        // The reason comes first, then an empty line and the usage, all on standard error.
        EXPECT_TRUE(
            result.err.startsWith(QByteArray(row.firstLine) + "\n\nPoužití: poklady-match "))
            << result.err.toStdString();
    }
    // Usage that was asked for goes to standard output with exit code 0, unlike the same text
    // after a mistake.
    const ProgramRun help = match({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Použití: poklady-match "));
}

} // namespace

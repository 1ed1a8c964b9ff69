#include "dialog/tf_options.h"
#include "match/matchgame.h"
#include "support/serverprocess.h"
#include "transport/curltransport.h"
#include "window/messagebox.h"
#include "window/tf_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int WholeGame = 60000; // ms

std::int32_t treasureTotal(const TBoard &board)
{
    std::int32_t total = 0;
    for (const auto &column : board)
        for (const TCell &cell : column)
            if (cell.Kind == TCellKind::ckTreasure)
                total += cell.Value;
    return total;
}

TEST(Autoplay, AutomaticSteppingFetchesEveryTreasureAndTheServerCountsItAllDelivered)
{
    int argc = 1;
    char name[] = "autoplay_e2e_test";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);

    // No rival, and moves enough for the whole board.
    const ServerProcess server(
        QStringLiteral(POKLADY_SERVER),
        {u"--quiet"_s, u"--seed"_s, u"11"_s, u"--moves"_s, u"1000"_s, u"--treasures"_s, u"8"_s});
    ASSERT_GT(server.port(), 0);
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QFile settings(directory.filePath(u"config.ini"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[connection]\nhostname=127.0.0.1\nport=" + QByteArray::number(server.port()) +
                   "\n");
    settings.close();

    std::vector<MessageBoxContent> boxes;
    TF_Main window([] { return std::make_unique<CurlTransport>(); },
                   [&](QWidget *, const MessageBoxContent &content) { boxes.push_back(content); });
    TF_Options options(&window);
    window.setOptions(&options);
    options.LoadSettings(settings.fileName());

    window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();
    ASSERT_TRUE(boxes.empty());
    const std::int32_t onTheBoard = treasureTotal(window.gameState().Board);
    ASSERT_GT(onTheBoard, 0);
    // Ticked during the game: the next reply, to the first step made by hand, starts the chain.
    window.findChild<QCheckBox *>(u"CHB_AutoUI"_s)->setChecked(true);
    window.findChild<QPushButton *>(u"B_UI_Step"_s)->click();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, WholeGame));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (MessageBoxContent{
                            QMessageBox::Information, u"Konec hry"_s,
                            u"Konec hry: žádný poklad nezbyl. Odneseno: %1."_s.arg(onTheBoard)}));
    // The window keeps the counters of the reply before "Konec hry", so the last delivery shows
    // only in the server's line: the window's delivered and carried together make its result.
    const auto shown = [&](const QString &label) {
        return window.findChild<QLabel *>(label)->text().toInt();
    };
    EXPECT_GT(shown(u"L_Nese"_s), 0);
    EXPECT_EQ(shown(u"L_Odneseno"_s) + shown(u"L_Nese"_s), onTheBoard);
    EXPECT_EQ(window.gameState().GameId, -1);
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_FALSE(window.findChild<QCheckBox *>(u"CHB_AutoUI"_s)->isChecked());
}

// The window's best strategy against the rival, as scripts/play's server plays: the automatic
// steps play the game poklady-match plays on the same board, to the same result. Four treasures
// keep every search within its time, however slow the build.
TEST(Autoplay, TheBestStrategyPlaysTheWholeGameThatPokladyMatchPlays)
{
    int argc = 1;
    char name[] = "autoplay_e2e_test";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);

    const QStringList serverOptions{u"--quiet"_s, u"--seed"_s,      u"11"_s,
                                    u"--rival"_s, u"--treasures"_s, u"4"_s};
    const ServerProcess windowServer(QStringLiteral(POKLADY_SERVER), serverOptions);
    const ServerProcess matchServer(QStringLiteral(POKLADY_SERVER), serverOptions);
    ASSERT_GT(windowServer.port(), 0);
    ASSERT_GT(matchServer.port(), 0);
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QFile settings(directory.filePath(u"config.ini"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        "[connection]\nhostname=127.0.0.1\nport=" + QByteArray::number(windowServer.port()) + "\n");
    settings.close();

    std::vector<MessageBoxContent> boxes;
    TF_Main window([] { return std::make_unique<CurlTransport>(); },
                   [&](QWidget *, const MessageBoxContent &content) { boxes.push_back(content); });
    TF_Options options(&window);
    window.setOptions(&options);
    options.LoadSettings(settings.fileName());
    window.setBestAutopilot(true);

    window.findChild<QCheckBox *>(u"CHB_AutoUI"_s)->setChecked(true);
    window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();
    // Between two handlers of the chain the timer is armed; idle, the chain has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.T_UI->isActive(); }, WholeGame));

    CurlTransport transport;
    const GameResult matched =
        playGame(transport, {u"127.0.0.1"_s, matchServer.port(), MatchStrategy::best});
    ASSERT_EQ(matched.ending, GameEnding::gameOver);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, matched.reason);
    EXPECT_GT(matched.delivered, 0);
}

} // namespace

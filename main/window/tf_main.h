#pragma once

#include "autopilot/autopilotphase.h"
#include "autopilot/autopilotstepper.h"
#include "best/bestautopilot.h"
#include "game/gamestate.h"
#include "game/httptransport.h"
#include "messagebox.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TF_Main;
}
class QKeyEvent;
class QTimer;
class TF_Options;

// A new transport for every request.
using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

// The main window: the board, the player's counters, the move and autopilot controls, and the
// menu. It owns the game state and the autopilot's state; its handlers hand the work to the
// core and then refresh.
class TF_Main : public QMainWindow
{
    Q_OBJECT

public:
    // The options dialog is created after the window and handed over with setOptions() before
    // the event loop runs.
    TF_Main(TransportFactory transportFactory, MessageBoxSeam showBox, QWidget *parent = nullptr);
    ~TF_Main() override;

    void setOptions(TF_Options *options);
    // Whether AutopilotStep plays the best strategy instead of the greedy autopilot; off
    // unless the command line asks for it.
    void setBestAutopilot(bool on);

    const TGameState &gameState() const { return m_gameState; }

    void ProcessReply(const QString &reply);
    void StartGame();
    void SendMove(TMove move);
    void DrawBoard();
    void UpdateStatusLabels();
    void UpdateMoveControls();
    // Keyboard control: an arrow key sends its move when the board allows it. The key goes on.
    void ApplicationEvents1Message(const QKeyEvent &message);

    void B_UpClick();
    void B_LeftClick();
    void B_DownClick();
    void B_RightClick();
    void CHB_KeyboardClick();
    void MI_NewGameClick();
    void MI_OptionsClick();
    void FormCreate();
    void FormClose();
    void FormDestroy();

    // One step of the autopilot: at most one move; CHB_DeepMode takes the targets from Plan, the
    // best strategy, when set, its own route.
    void AutopilotStep();
    void B_UI_StepClick();
    void T_UITimer();
    // The best plan from the current board into Plan and PlanValue; blocks until it is found.
    void ComputeBestPlan();
    void Button1Click();

    TAutopilotPhase AutopilotPhase = TAutopilotPhase::apChooseTarget;
    // The moves still to send; absent until the autopilot computes a walk.
    std::optional<std::vector<TMove>> CurrentPath;
    // The targets of the last search, the last one to be fetched first; absent before any
    // search. It outlives games.
    std::optional<std::vector<TPoint>> Plan;
    std::int32_t PlanValue = 0;

    QTimer *T_UI;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Connects a control's signal to a handler that runs at the error edge.
    template <typename Sender, typename Signal>
    void connectHandler(Sender *sender, Signal signal, void (TF_Main::*handler)());
    // The same for a handler that talks to the server.
    template <typename Sender, typename Signal>
    void connectServerHandler(Sender *sender, Signal signal, void (TF_Main::*handler)());
    bool runHandler(const std::function<void()> &handler);
    void runServerHandler(const std::function<void()> &handler);
    void fetchAndProcess(const QString &url);

    std::unique_ptr<Ui::TF_Main> m_ui;
    TransportFactory m_transportFactory;
    MessageBoxSeam m_showBox;
    TF_Options *m_options = nullptr;
    TGameState m_gameState;
    AutopilotStepper m_stepper;
    BestAutopilot m_bestAutopilot;
    bool m_useBestAutopilot = false;
    // Set while a handler that talks to the server runs, its boxes included: a step timer tick
    // then would nest a step inside it.
    bool m_talkingToServer = false;
};

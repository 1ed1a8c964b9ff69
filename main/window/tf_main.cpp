#include "tf_main.h"

#include "autopilot/plansearch.h"
#include "base/integerreader.h"
#include "boardpicture.h"
#include "dialog/tf_options.h"
#include "erroredge.h"
#include "framestyle.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "game/replyreader.h"
#include "keyboardnavigation.h"
#include "movecontrols.h"
#include "ui_tf_main.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The value labels grow to the left: their right edge stays here in their group box.
constexpr int ValueLabelRightEdge = 178;
constexpr int FontPixelSize = 11;
constexpr int StepInterval = 50;

void setValueText(QLabel *label, std::int32_t value)
{
    label->setText(decimalText(value));
    label->adjustSize();
    label->move(ValueLabelRightEdge - label->width(), label->y());
}

std::optional<TMove> arrowKeyMove(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return TMove::doleva;
    case Qt::Key_Up:
        return TMove::nahoru;
    case Qt::Key_Right:
        return TMove::doprava;
    case Qt::Key_Down:
        return TMove::dolu;
    default:
        return std::nullopt;
    }
}

// Keys that the user gives a message box or a menu are theirs alone.
bool keyGoesToBoxOrMenu()
{
    return QApplication::activePopupWidget() ||
           qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

} // namespace

TF_Main::TF_Main(TransportFactory transportFactory, MessageBoxSeam showBox, QWidget *parent)
    : QMainWindow(parent), T_UI(new QTimer(this)), m_ui(std::make_unique<Ui::TF_Main>()),
      m_transportFactory(std::move(transportFactory)),
      m_showBox([showBox = std::move(showBox)](QWidget *owner, const MessageBoxContent &content) {
          const WaitCursorPause pause;
          showBox(owner, content);
      }),
      m_stepper(m_gameState, AutopilotPhase, CurrentPath, Plan,
                [this](TMove move) { SendMove(move); }),
      m_bestAutopilot(m_gameState, [this](TMove move) { SendMove(move); })
{
    m_ui->setupUi(this);
    // Designer files hold point sizes only; the window's font is given in pixels.
    QFont font(u"Tahoma"_s);
    font.setPixelSize(FontPixelSize);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Made after the controls, so that it outlives them.
    auto *frameStyle = new FrameStyle;
    frameStyle->setParent(this);
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_ui->GroupBox1, m_ui->GB_Pohyb, m_ui->GB_UI,
                                          m_ui->CHB_Keyboard, m_ui->CHB_AutoUI, m_ui->CHB_DeepMode})
        control->setStyle(frameStyle);
    for (QLabel *label : {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4})
        label->adjustSize();

    T_UI->setObjectName(u"T_UI"_s);
    T_UI->setInterval(StepInterval);
    // Automatic play is paced by it: one move per reply plus the interval.
    T_UI->setTimerType(Qt::PreciseTimer);

    connectServerHandler(m_ui->B_Up, &QPushButton::clicked, &TF_Main::B_UpClick);
    connectServerHandler(m_ui->B_Left, &QPushButton::clicked, &TF_Main::B_LeftClick);
    connectServerHandler(m_ui->B_Down, &QPushButton::clicked, &TF_Main::B_DownClick);
    connectServerHandler(m_ui->B_Right, &QPushButton::clicked, &TF_Main::B_RightClick);
    connectHandler(m_ui->CHB_Keyboard, &QCheckBox::clicked, &TF_Main::CHB_KeyboardClick);
    connectServerHandler(m_ui->B_UI_Step, &QPushButton::clicked, &TF_Main::B_UI_StepClick);
    connectHandler(m_ui->Button1, &QPushButton::clicked, &TF_Main::Button1Click);
    connectServerHandler(m_ui->MI_NewGame, &QAction::triggered, &TF_Main::MI_NewGameClick);
    // A tick that comes while another handler waits in a box is left pending: the timer stays
    // enabled, so its step runs on the first tick after that handler has ended.
    connect(T_UI, &QTimer::timeout, this, [this] {
        if (!m_talkingToServer)
            runServerHandler([this] { T_UITimer(); });
    });
    connectHandler(m_ui->MI_Options, &QAction::triggered, &TF_Main::MI_OptionsClick);

    runHandler([this] { FormCreate(); });
}

TF_Main::~TF_Main()
{
    runHandler([this] { FormDestroy(); });
}

void TF_Main::setOptions(TF_Options *options)
{
    m_options = options;
}

void TF_Main::setBestAutopilot(bool on)
{
    m_useBestAutopilot = on;
}

template <typename Sender, typename Signal>
void TF_Main::connectHandler(Sender *sender, Signal signal, void (TF_Main::*handler)())
{
    connect(sender, signal, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
}

template <typename Sender, typename Signal>
void TF_Main::connectServerHandler(Sender *sender, Signal signal, void (TF_Main::*handler)())
{
    connect(sender, signal, this,
            [this, handler] { runServerHandler([this, handler] { (this->*handler)(); }); });
}

bool TF_Main::runHandler(const std::function<void()> &handler)
{
    return runAtErrorEdge(handler, m_showBox, this);
}

void TF_Main::runServerHandler(const std::function<void()> &handler)
{
    const QScopedValueRollback talking(m_talkingToServer, true);
    runHandler(handler);
}

void TF_Main::ProcessReply(const QString &reply)
{
    // The reply is read into a copy: after "Konec hry" the state changes only once its box is
    // dismissed.
    TGameState next = m_gameState;
    const ReplyResult result = applyReply(next, reply);
    switch (result.outcome) {
    case ReplyOutcome::GameOver:
        m_showBox(this, {QMessageBox::Information, u"Konec hry"_s, result.message});
        m_gameState = next;
        UpdateStatusLabels();
        UpdateMoveControls();
        return;
    case ReplyOutcome::Error:
        m_showBox(this, {QMessageBox::Warning, u"Chyba"_s, result.message});
        return;
    case ReplyOutcome::Normal:
    case ReplyOutcome::Stopped:
        break;
    }
    m_gameState = next;
    DrawBoard();
    UpdateStatusLabels();
    UpdateMoveControls();
    // start() would restart a running interval.
    if (m_ui->CHB_AutoUI->isChecked() && !T_UI->isActive())
        T_UI->start();
}

void TF_Main::fetchAndProcess(const QString &url)
{
    const std::unique_ptr<HttpTransport> transport = m_transportFactory();
    // Until the reply has been processed or the request has failed.
    const WaitCursor waiting;
    const HttpBody body = transport->get(url);
    ProcessReply(decodeBody(body.bytes, body.contentType));
}

void TF_Main::StartGame()
{
    const ConnectionSettings connection = m_options->connectionSettings();
    fetchAndProcess(startUrl(connection.host, connection.port));
    setValueText(m_ui->L_tahu_celkem, m_gameState.MovesLeft);
}

void TF_Main::SendMove(TMove move)
{
    const ConnectionSettings connection = m_options->connectionSettings();
    fetchAndProcess(moveUrl(connection.host, connection.port, m_gameState.GameId, move));
}

void TF_Main::DrawBoard()
{
    m_ui->DXDraw1->present(boardPicture(m_gameState));
}

void TF_Main::UpdateStatusLabels()
{
    setValueText(m_ui->L_Nese, m_gameState.Carried);
    setValueText(m_ui->L_Odneseno, m_gameState.Delivered);
    setValueText(m_ui->L_Tahu_zbyva, m_gameState.MovesLeft);
}

void TF_Main::UpdateMoveControls()
{
    const MoveControlStates states =
        moveControlStates(m_gameState, m_ui->CHB_Keyboard->isChecked());
    m_ui->B_Up->setEnabled(states.up);
    m_ui->B_Left->setEnabled(states.left);
    m_ui->B_Down->setEnabled(states.down);
    m_ui->B_Right->setEnabled(states.right);
    m_ui->B_UI_Step->setEnabled(states.autopilotStep);
    m_ui->CHB_AutoUI->setEnabled(states.autoStepping);
    if (states.uncheckAutoStepping)
        m_ui->CHB_AutoUI->setChecked(false);
}

void TF_Main::ApplicationEvents1Message(const QKeyEvent &message)
{
    // A key pressed with Alt held is a system key, not a move.
    if (message.modifiers() & Qt::AltModifier)
        return;
    const std::optional<TMove> move = arrowKeyMove(message.key());
    if (move && keyMoveAllowed(m_gameState, m_ui->CHB_Keyboard->isChecked(), *move))
        SendMove(*move);
}

void TF_Main::B_UpClick()
{
    SendMove(TMove::nahoru);
}

void TF_Main::B_LeftClick()
{
    SendMove(TMove::doleva);
}

void TF_Main::B_DownClick()
{
    SendMove(TMove::dolu);
}

void TF_Main::B_RightClick()
{
    SendMove(TMove::doprava);
}

void TF_Main::CHB_KeyboardClick()
{
    UpdateMoveControls();
}

void TF_Main::MI_NewGameClick()
{
    // The reset stands even when the request then fails.
    m_stepper.startOver();
    m_bestAutopilot.startOver();
    StartGame();
}

void TF_Main::MI_OptionsClick()
{
    m_options->showModal(*this);
}

void TF_Main::AutopilotStep()
{
    if (m_useBestAutopilot)
        m_bestAutopilot.step();
    else
        m_stepper.step(m_ui->CHB_DeepMode->isChecked());
}

void TF_Main::B_UI_StepClick()
{
    AutopilotStep();
}

void TF_Main::T_UITimer()
{
    T_UI->stop();
    AutopilotStep();
}

void TF_Main::ComputeBestPlan()
{
    TPlanResult result = ::ComputeBestPlan(m_gameState);
    Plan.reset();
    Plan = std::move(result.Targets);
    PlanValue = result.Total;
}

void TF_Main::Button1Click()
{
    ComputeBestPlan();
}

void TF_Main::FormCreate()
{
    m_gameState.GameId = 0;
    // The keyboard hook sees the key presses of every window of the application.
    qApp->installEventFilter(this);
}

void TF_Main::FormClose()
{
    m_options->SaveSettings(u"config.ini"_s);
}

void TF_Main::FormDestroy()
{
    qApp->removeEventFilter(this);
}

bool TF_Main::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the application's window first, then its focused control: taking it
    // at the window sees each press once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || keyGoesToBoxOrMenu())
        return QMainWindow::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    runServerHandler([&] { ApplicationEvents1Message(key); });
    // The toolkit's own handling of the key: arrows move the focus among the buttons.
    QWidget *focused = QApplication::focusWidget();
    return focused && navigateByArrowKey(focused, key);
}

void TF_Main::closeEvent(QCloseEvent *event)
{
    if (!runHandler([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

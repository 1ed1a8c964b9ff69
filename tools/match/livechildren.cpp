#include "livechildren.h"

#include <signal.h>

#include <array>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

struct Slot
{
    pid_t pid = 0; // 0: free
    ChildKind kind = ChildKind::server;
};

// Each job runs one server and one bot at a time, and jobs are at most 256.
constexpr std::size_t SlotCount = 512;
std::array<Slot, SlotCount> liveChildren{};
std::mutex slotMutex;

// Long enough for a bot to close its files, short enough for Ctrl+C to feel immediate.
constexpr auto BotGrace = std::chrono::milliseconds(200);

sigset_t stopSignals()
{
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGTERM);
    // A closed terminal too: bots in groups of their own would not hear of it.
    sigaddset(&stopSet, SIGHUP);
    return stopSet;
}

// Waits for a stop signal, stops every live child and ends the program by that signal.
void stopOnSignal(sigset_t stopSet)
{
    int signalNumber = 0;
    while (sigwait(&stopSet, &signalNumber) != 0) {
    }
    {
        // Held to the end: no job can reap a child and free its pid meanwhile.
        const std::lock_guard lock(slotMutex);
        bool bots = false;
        for (const Slot &slot : liveChildren) {
            if (slot.pid <= 0)
                continue;
            if (slot.kind == ChildKind::botGroup) {
                killpg(slot.pid, SIGTERM);
                bots = true;
            } else {
                kill(slot.pid, SIGTERM);
            }
        }
        if (bots) {
            std::this_thread::sleep_for(BotGrace);
            for (const Slot &slot : liveChildren)
                if (slot.pid > 0 && slot.kind == ChildKind::botGroup)
                    killpg(slot.pid, SIGKILL);
        }
    }
    signal(signalNumber, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &stopSet, nullptr);
    raise(signalNumber);
}

} // namespace

LiveChild::LiveChild(ChildKind kind, const std::function<pid_t()> &spawn) : m_slot(SlotCount)
{
    const std::lock_guard lock(slotMutex);
    m_pid = spawn();
    if (m_pid <= 0)
        return;
    for (std::size_t i = 0; i < SlotCount; ++i)
        if (liveChildren[i].pid == 0) {
            liveChildren[i] = {m_pid, kind};
            m_slot = i;
            return;
        }
}

LiveChild::~LiveChild()
{
    release();
}

void LiveChild::release()
{
    if (m_slot < SlotCount) {
        const std::lock_guard lock(slotMutex);
        liveChildren[m_slot].pid = 0;
        m_slot = SlotCount;
    }
}

void stopChildrenOnSignals()
{
    // Blocked here before any job starts, so every later thread has them blocked and only the
    // stopper takes them.
    const sigset_t stopSet = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
    std::thread(stopOnSignal, stopSet).detach();
}

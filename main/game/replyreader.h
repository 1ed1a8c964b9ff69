#pragma once

#include "gamestate.h"

#include <QString>
#include <QStringView>

enum class ReplyOutcome {
    Normal,   // every field read
    Stopped,  // reading stopped at the first fault; what came before it was applied
    GameOver, // line 0 begins with "Konec hry"; only GameId changed, to -1
    Error,    // line 0 begins with "Chyba"; nothing changed
};

struct ReplyResult
{
    ReplyOutcome outcome = ReplyOutcome::Normal;
    QString message; // line 0 for GameOver and Error, else empty
};

// Applies one reply text to the state. The reply's content never makes this fail.
ReplyResult applyReply(TGameState &state, QStringView reply);

/*
 * Writes Qt and game values to a stream as readable text for test messages. The overloads for
 * plans and states hand their points to the one for TPoint, so coordinates look alike everywhere.
 */
#include "printers.h"

#include "autopilot/plansearch.h"
#include "game/gamestate.h"

#include <cstdio>

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (const char c : bytes) {
        // char may be signed; without this step a byte such as 0xE9 would turn negative and print
        // as FFFFFFE9.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so a backslash in the output always begins an
        // escaped byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            *os << c;
        } else {
            // Backslash, x, two hex digits and the closing NUL make five.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            *os << escaped;
        }
    }
    *os << '"';
}

void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.width() << " x " << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

void PrintTo(TPoint p, std::ostream *os)
{
    *os << '(' << p.X << ", " << p.Y << ')';
}

void PrintTo(TMove move, std::ostream *os)
{
    *os << moveName(move);
}

void PrintTo(const TPlanResult &plan, std::ostream *os)
{
    *os << "Total " << plan.Total << ", Targets";
    for (const TPoint p : plan.Targets) {
        *os << ' ';
        PrintTo(p, os);
    }
}

void PrintTo(const TGameState &s, std::ostream *os)
{
    *os << "GameId " << s.GameId << ", MovesLeft " << s.MovesLeft << ", Player ";
    PrintTo(s.PlayerPos, os);
    *os << ' ' << s.Carried << "/" << s.Delivered << ", Home ";
    PrintTo(s.HomePos, os);
    *os << ", Rival ";
    PrintTo(s.RivalPos, os);
    *os << ' ' << s.RivalCarried << "/" << s.RivalDelivered << ", RivalHome ";
    PrintTo(s.RivalHomePos, os);
    *os << ", HasRival " << s.HasRival << ", Board:";
    for (int y = 0; y < BoardSize; ++y) {
        *os << "\n";
        for (int x = 0; x < BoardSize; ++x) {
            // The letter is picked by the number of the Kind, so the string must follow the order
            // of the enumerators. The value is printed for every Kind.
            const TCell &c = s.Board[x][y];
            *os << " "
                << "._T"[static_cast<int>(c.Kind)] << c.Value;
        }
    }
}

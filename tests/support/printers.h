/*
 * Declares the PrintTo overloads that GoogleTest finds by argument-dependent lookup, with the game
 * types only forward-declared.
 */
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <ostream>

struct TGameState;
struct TPlanResult;
struct TPoint;
// The underlying type must match that of the definition, or the two declarations do not compile
// together.
enum class TMove : std::uint8_t;

// Failing checks show these readably instead of as lists of elements.
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
void PrintTo(const QRect &rect, std::ostream *os);
void PrintTo(TPoint p, std::ostream *os);
void PrintTo(TMove move, std::ostream *os);
void PrintTo(const TPlanResult &plan, std::ostream *os);
void PrintTo(const TGameState &state, std::ostream *os);

/*
 * Routes a path to the game store and words the errors. For a move, the query is split, then the
 * id and after it the direction are checked, and the first failure returns its line. The store is
 * thus asked to move only with a positive id and a known direction.
 */
#include "requesthandler.h"

#include "gamestore.h"
#include "queryparameters.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

namespace server {

namespace {

// A type of its own, so that the variant from single can tell an error line from a found value,
// both being text.
struct Failed
{
    std::string line; // the "Chyba" line
};

// The one value of the named parameter, or the reason why there is none.
std::variant<std::string, Failed> single(const QueryParameters &parameters, std::string_view name)
{
    const std::string *found = nullptr;
    for (const auto &[key, value] : parameters) {
        if (key != name)
            continue;
        // Refused even when the values are equal, as in "id=3&id=3".
        if (found)
            return Failed{"Chyba: parametr " + std::string(name) + " je uveden vícekrát.\n"};
        found = &value;
    }
    if (!found)
        return Failed{"Chyba: chybí parametr " + std::string(name) + ".\n"};
    return *found;
}

// Decimal digits only, 1 to the largest 32-bit id.
std::optional<std::int32_t> gameId(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value cannot overflow 64 bits however long the text is:
        // 2147483648 is refused at its last digit. Leading zeros pass, so "007" gives 7.
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Matches exactly one capital letter; "l", "LL" and an empty text give none.
std::optional<Direction> direction(std::string_view letter)
{
    if (letter == "L")
        return Direction::Left;
    if (letter == "P")
        return Direction::Right;
    if (letter == "D")
        return Direction::Down;
    if (letter == "N")
        return Direction::Up;
    return std::nullopt;
}

std::string moveReply(GameStore &store, std::string_view query)
{
    const QueryParameters parameters = queryParameters(query);
    const auto idText = single(parameters, "id");
    if (const auto *failed = std::get_if<Failed>(&idText))
        return failed->line;
    const std::optional<std::int32_t> id = gameId(std::get<std::string>(idText));
    if (!id)
        return "Chyba: id hry musí být kladné celé číslo.\n";

    const auto letter = single(parameters, "pohyb");
    if (const auto *failed = std::get_if<Failed>(&letter))
        return failed->line;
    const std::optional<Direction> moveDirection = direction(std::get<std::string>(letter));
    if (!moveDirection)
        return "Chyba: pohyb musí být L, P, D nebo N.\n";

    // An empty result means that the store has no game with this id.
    if (std::optional<std::string> reply = store.move(*id, *moveDirection))
        return *std::move(reply);
    return "Chyba: hra " + std::to_string(*id) + " neexistuje.\n";
}

} // namespace

HttpReply handleRequest(GameStore &store, std::string_view path, std::string_view query)
{
    // Paths must match exactly, so "/start/" gets 404; a query after "/start" is ignored.
    if (path == "/start")
        return {200, store.start()};
    if (path == "/tah")
        return {200, moveReply(store, query)};
    return {404, "Nenalezeno.\n"};
}

} // namespace server

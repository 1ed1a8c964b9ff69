#pragma once

#include <string>
#include <string_view>

namespace server {

class GameStore;

struct HttpReply
{
    int status = 200;
    std::string body; // UTF-8 text
};

// Answers one GET: "/start" creates a game, "/tah?id=N&pohyb=L|P|D|N" moves in one. A bad
// request to either answers 200 with a "Chyba" line, so that the client shows the reason;
// any other path answers 404. path and query are the raw parts before and after the "?".
HttpReply handleRequest(GameStore &store, std::string_view path, std::string_view query);

} // namespace server

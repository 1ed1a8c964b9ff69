#pragma once

#include "gamerules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace server {

struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 8080; // 0 picks a free port
    std::optional<std::uint64_t> seed;
    std::int32_t moves = 100;
    int treasures = 10;
    bool withRival = false;
    GameRules rules;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct OptionError
{
    std::string text; // Czech, one line, no program name
};

// The command line after the program's name. Values follow their option as the next argument
// or after "=": "--port 0", "--port=0".
std::variant<ServerOptions, OptionError> parseOptions(std::span<const std::string_view> arguments);

// The text that --help prints.
std::string usageText();

// The text that --version prints.
std::string versionText();

// "http://host:port", with an IPv6 host in brackets.
std::string listeningAddress(const std::string &host, int port);

} // namespace server

/*
 * Assembles a request's log line as escaped method, escaped target and plain status, separated by
 * single spaces.
 */
#include "requestlog.h"

namespace server {

namespace {

void appendPrintable(std::string &line, std::string_view text)
{
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The space, 0x20, is escaped as well, so the separators stay the line's only bare spaces;
        // byte 0xC3 becomes "%C3".
        if (byte > 0x20 && byte < 0x7F) {
            line += c;
        } else {
            line += '%';
            line += Hex[byte >> 4];
            line += Hex[byte & 0xF];
        }
    }
}

} // namespace

std::string requestLogLine(std::string_view method, std::string_view target, int status)
{
    std::string line;
    appendPrintable(line, method);
    line += ' ';
    appendPrintable(line, target.substr(0, TargetShown));
    if (target.size() > TargetShown)
        line += "…";
    line += ' ' + std::to_string(status);
    return line;
}

} // namespace server

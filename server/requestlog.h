#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// Bytes of a target that its line shows; a longer one ends in "…" after them.
constexpr std::size_t TargetShown = 256;

// "GET /tah?id=1&pohyb=L 200": one line per answered request, with every byte of the method
// and target outside printable ASCII written as "%" and two hexadecimal digits, so that a
// request cannot break the line or send control codes to the terminal.
std::string requestLogLine(std::string_view method, std::string_view target, int status);

} // namespace server

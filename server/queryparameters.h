#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// The name=value pieces between "&", in order, with "%" and two hexadecimal digits decoded
// in names and values; a piece without "=" has an empty value, empty pieces are skipped.
QueryParameters queryParameters(std::string_view query);

} // namespace server

/*
 * Splits a raw query string and decodes its pieces. Splitting comes first, so an encoded "&" or
 * "=" stays part of its name or value. Repeated names are all kept, for the caller to judge.
 */
#include "queryparameters.h"

namespace server {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A "%" without two hexadecimal digits after it stays as it is.
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test must come first, as it guards both look-aheads.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, an "A". The result is not scanned again, so "%2541"
            // gives "%41".
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

QueryParameters queryParameters(std::string_view query)
{
    QueryParameters parameters;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (piece.empty())
            continue;
        // Only the first "=" separates: "a=b=c" gives the value "b=c".
        const std::size_t equals = piece.find('=');
        parameters.emplace_back(percentDecoded(piece.substr(0, equals)),
                                equals == std::string_view::npos
                                    ? std::string()
                                    : percentDecoded(piece.substr(equals + 1)));
    }
    return parameters;
}

} // namespace server

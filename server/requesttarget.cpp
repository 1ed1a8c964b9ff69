/*
 * Drops a leading scheme and authority, then splits what is left at its first "?"; both results
 * are views into the caller's text, which must outlive them.
 */
#include "requesttarget.h"

#include <algorithm>
#include <cctype>

namespace server {

namespace {

bool startsWithScheme(std::string_view target, std::string_view scheme)
{
    return target.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), target.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

} // namespace

RequestTarget requestTarget(std::string_view target)
{
    for (const std::string_view scheme : {"http://", "https://"})
        if (startsWithScheme(target, scheme)) {
            target.remove_prefix(scheme.size());
            target.remove_prefix(std::min(target.find_first_of("/?"), target.size()));
            break;
        }
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return {target, {}};
    return {target.substr(0, question), target.substr(question + 1)};
}

} // namespace server

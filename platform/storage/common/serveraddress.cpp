#include "platform/storage/common/serveraddress.h"

#include "platform/core/hexdigit.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace storage {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A parameter name as libpq reads it: percent-decoded.
std::string decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool equalsNoCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && startsWithNoCase(text, lower);
}

// The parameters of a URI's query (after `query`, its '?'), each given to
// `visit` as it stands and by its decoded name.
template <class Visit>
void forEachParameter(const std::string& uri, std::size_t query, Visit visit)
{
    std::size_t next = query + 1;
    while (next <= uri.size()) {
        const std::size_t end = std::min(uri.find('&', next), uri.size());
        const std::string_view param(uri.data() + next, end - next);
        visit(param, decoded(param.substr(0, std::min(param.find('='), param.size()))));
        next = end + 1;
    }
}

// A parameter that holds a secret: the server's password, or the
// passphrase of the client's key.
bool isSecret(const std::string& name) { return equalsNoCase(name, "password") || equalsNoCase(name, "sslpassword"); }

}  // namespace

ServerAddress::Driver ServerAddress::driverOf(const std::string& place)
{
    return startsWithNoCase(place, "postgresql://") || startsWithNoCase(place, "postgres://") ? Driver::Postgres
                                                                                             : Driver::Local;
}

const char* ServerAddress::driverName(Driver driver)
{
    return driver == Driver::Postgres ? "postgresql" : "local";
}

std::string ServerAddress::shown(const std::string& uri)
{
    if (!isServer(uri))
        return uri;
    const std::size_t authority = uri.find("://") + 3;
    const std::size_t authorityEnd = std::min(uri.find_first_of("/?", authority), uri.size());
    std::string out = uri.substr(0, authority);
    // user:password@hosts: the user stays, the password goes. The last '@'
    // ends the user part, as a password may hold one.
    const std::size_t at = uri.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::string::npos && at >= authority) {
        const std::size_t colon = uri.find(':', authority);
        out += uri.substr(authority, (colon < at ? colon : at) - authority);
        out += uri.substr(at, authorityEnd - at);
    } else {
        out += uri.substr(authority, authorityEnd - authority);
    }
    const std::size_t query = uri.find('?', authorityEnd);
    out += uri.substr(authorityEnd, std::min(query, uri.size()) - authorityEnd);
    if (query == std::string::npos)
        return out;
    std::string kept;
    forEachParameter(uri, query, [&](std::string_view param, const std::string& name) {
        if (!isSecret(name) && !param.empty())
            kept += (kept.empty() ? "" : "&") + std::string(param);
    });
    if (!kept.empty() || uri.size() == query + 1)
        out += "?" + kept;
    return out;
}

bool ServerAddress::hasKeyPassphrase(const std::string& uri)
{
    if (!isServer(uri))
        return false;
    const std::size_t authority = uri.find("://") + 3;
    const std::size_t query = uri.find('?', authority);
    if (query == std::string::npos)
        return false;
    bool found = false;
    forEachParameter(uri, query, [&](std::string_view, const std::string& name) {
        found = found || equalsNoCase(name, "sslpassword");
    });
    return found;
}

}  // namespace storage

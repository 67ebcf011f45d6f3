#pragma once
// Where an alias leads: a directory, whose tables the local engine keeps as
// files, or a database server reached by a libpq connection URI
// ("postgresql://escola.example/poemas?sslmode=verify-full",
// "postgresql:///poemas?host=/var/run/postgresql", or a service of the
// person's pg_service.conf as "postgresql:///?service=turma").
//
// A connection URI may carry a password ("postgresql://ana:segredo@host/db"
// or "?password=segredo"), or the passphrase of the client's key for TLS
// ("?sslpassword=..."). Such a secret is never shown: every text that names
// a server in an error, a listing or a log goes through shown(), and an
// alias may not hold one at all (the engine asks for the password and keeps
// it in memory), so none is ever written to the configuration.
#include <string>

namespace storage {

class ServerAddress {
public:
    enum class Driver { Local, Postgres };

    // The driver of a place: Postgres for a connection URI (the scheme
    // "postgresql:" or "postgres:", in any case), Local otherwise.
    static Driver driverOf(const std::string& place);
    static bool isServer(const std::string& place) { return driverOf(place) == Driver::Postgres; }
    // The driver's name as listings show it: "local" or "postgresql".
    static const char* driverName(Driver driver);

    // The URI without its password and key passphrase, wherever they
    // stand; percent-encoded parameter names are decoded before they are
    // compared.
    static std::string shown(const std::string& uri);
    // Whether the URI holds a secret of either kind.
    static bool hasSecret(const std::string& uri) { return shown(uri) != uri; }
    // Whether it holds a client key's passphrase (sslpassword).
    static bool hasKeyPassphrase(const std::string& uri);
};

}  // namespace storage

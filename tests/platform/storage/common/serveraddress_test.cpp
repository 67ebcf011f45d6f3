// Telling a server's address from a directory, and never showing its password.
#include "platform/storage/common/serveraddress.h"

#include <gtest/gtest.h>

using storage::ServerAddress;

namespace {

TEST(ServerAddressTest, AConnectionUriIsAServerAndAnythingElseADirectory)
{
    struct Case {
        const char* place;
        ServerAddress::Driver driver;
    };
    for (const Case& c : {Case{"postgresql://escola.example/poemas?sslmode=verify-full", ServerAddress::Driver::Postgres},
                          Case{"postgres://escola.example/poemas", ServerAddress::Driver::Postgres},
                          Case{"PostgreSQL:///?service=turma", ServerAddress::Driver::Postgres},
                          Case{"postgresql:///poemas?host=/var/run/postgresql", ServerAddress::Driver::Postgres},
                          Case{"/home/ana/textos", ServerAddress::Driver::Local},
                          Case{"/home/ana/postgresql://x", ServerAddress::Driver::Local},
                          Case{"postgresql:/x", ServerAddress::Driver::Local},
                          Case{"", ServerAddress::Driver::Local}}) {
        EXPECT_EQ(ServerAddress::driverOf(c.place), c.driver) << c.place;
    }
    EXPECT_STREQ(ServerAddress::driverName(ServerAddress::Driver::Local), "local");
    EXPECT_STREQ(ServerAddress::driverName(ServerAddress::Driver::Postgres), "postgresql");
}

TEST(ServerAddressTest, APasswordIsNeverShownWhereverItStands)
{
    struct Case {
        const char* uri;
        const char* shown;
    };
    for (const Case& c : {
             Case{"postgresql://ana:segredo@escola.example/poemas", "postgresql://ana@escola.example/poemas"},
             Case{"postgresql://ana:se@gr:edo@escola.example:5433/poemas",
                  "postgresql://ana@escola.example:5433/poemas"},
             Case{"postgresql://:segredo@h/db", "postgresql://@h/db"},
             Case{"postgresql://h/db?password=segredo", "postgresql://h/db"},
             Case{"postgresql://h/db?sslmode=require&password=segredo&user=ana",
                  "postgresql://h/db?sslmode=require&user=ana"},
             Case{"postgresql://h/db?PASSWORD=segredo&user=ana", "postgresql://h/db?user=ana"},
             Case{"postgresql://h/db?pass%77ord=segredo", "postgresql://h/db"},
             // A client key's passphrase is a secret too.
             Case{"postgresql://h/db?sslmode=verify-full&sslpassword=chave&sslkey=/k",
                  "postgresql://h/db?sslmode=verify-full&sslkey=/k"},
             Case{"postgresql://h/db?SSLPassword=chave", "postgresql://h/db"},
             Case{"postgresql://h/db?ssl%70assword=chave&password=segredo", "postgresql://h/db"},
             Case{"postgresql://ana:x@h?password=y&passfile=/home/ana/.pgpass",
                  "postgresql://ana@h?passfile=/home/ana/.pgpass"},
             Case{"postgresql://ana@h/db?host=/run/pg", "postgresql://ana@h/db?host=/run/pg"},
             Case{"postgresql:///?service=turma", "postgresql:///?service=turma"},
             Case{"/home/ana:segredo@x", "/home/ana:segredo@x"},
         }) {
        EXPECT_EQ(ServerAddress::shown(c.uri), c.shown) << c.uri;
        EXPECT_EQ(ServerAddress::hasSecret(c.uri), std::string(c.uri) != c.shown) << c.uri;
    }
    // The passphrase is told apart from the password, as an alias refuses
    // each with its own reason.
    for (const auto& [uri, passphrase] : std::vector<std::pair<std::string, bool>>{
             {"postgresql://h/db?sslmode=verify-full&sslpassword=chave", true},
             {"postgresql://h/db?SSL%50assword=", true},
             {"postgresql://ana:x@h/db?password=y&sslkey=/k&sslpasswordx=z", false},
             {"/home/ana?sslpassword=chave", false}}) {
        EXPECT_EQ(ServerAddress::hasKeyPassphrase(uri), passphrase) << uri;
    }
}

}  // namespace

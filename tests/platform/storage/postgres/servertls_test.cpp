// TLS between the program and its server, as an alias asks for it: the
// server's certificate checked against the CA the alias names, its host
// name against the certificate, and TLS required where the alias requires
// it. TLS does not run over a Unix socket, so the server is the test's own,
// on 127.0.0.1 and a free port, with a CA of the test's own and a
// certificate for "localhost" made by openssl in its directory.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace storage;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

Engine& engine() { return Engine::instance(); }

// In `dir`: ca.crt, the CA that signed server.crt (for localhost alone,
// with its key server.key, both the server's user's), and other-ca.crt, a
// CA that signed nothing of this server.
void makeCertificates(const std::string& dir)
{
    const pgtest::ServerUser me;
    const auto openssl = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/openssl");
        pgtest::run(me, args);
    };
    const std::string ec = "ec", curve = "ec_paramgen_curve:prime256v1";
    for (const std::string ca : {"ca", "other-ca"})
        openssl({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-days", "2", "-subj",
                 "/CN=Tessalind test " + ca, "-keyout", dir + "/" + ca + ".key", "-out", dir + "/" + ca + ".crt"});
    openssl({"req", "-new", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-subj", "/CN=localhost", "-keyout",
             dir + "/server.key", "-out", dir + "/server.csr"});
    std::ofstream(dir + "/server.ext") << "subjectAltName = DNS:localhost\n";
    openssl({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.crt", "-CAkey", dir + "/ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", dir + "/server.ext", "-out", dir + "/server.crt"});
    // The server reads its key only when no one else may.
    const pgtest::ServerUser server = pgtest::ServerUser::choose();
    for (const char* file : {"/server.key", "/server.crt"}) {
        const std::string path = dir + file;
        ::chmod(path.c_str(), 0600);
        if (server.switchTo && ::chown(path.c_str(), server.uid, server.gid) != 0)
            throw std::runtime_error("cannot give " + path + " to the server's user");
    }
}

class ServerTlsTest : public ::testing::Test {
protected:
    // A server on 127.0.0.1, with TLS or without.
    void startServer(bool tls)
    {
        server = pgtest::Server::make();
        const std::string certs = server->path() + "/tls";
        ::mkdir(certs.c_str(), 0755);
        std::vector<std::string> settings;
        if (tls) {
            makeCertificates(certs);
            settings = {"ssl=on", "ssl_cert_file=" + certs + "/server.crt", "ssl_key_file=" + certs + "/server.key"};
        }
        server->listenOnLoopback(settings);
        server->launch();
        server->waitReady(server->child());
        db = std::make_unique<pgtest::Database>(*server);
        ca = certs + "/ca.crt";
        otherCa = certs + "/other-ca.crt";
    }
    void TearDown() override
    {
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        db.reset();
        server.reset();
    }
    // The database over TCP, as `host`, with the TLS parameters `tls`.
    std::string uri(const std::string& host, const std::string& tls) const
    {
        return "postgresql://" + host + ":" + std::to_string(server->port()) + "/" + db->name() + "?user=postgres&" +
               tls;
    }
    void setAlias(const std::string& place)
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << place << "\n";
    }
    // Whether the server says the connections from here (the open table's,
    // and any that is only just closing) are encrypted: "true", "false",
    // or "none".
    std::string encrypted() const
    {
        return server->sql("postgres", "SELECT coalesce(bool_and(s.ssl)::text, 'none') FROM pg_stat_ssl s"
                                       " JOIN pg_stat_activity a USING (pid) WHERE a.datname = '" +
                                           db->name() +
                                           "' AND a.client_addr IS NOT NULL AND a.application_name = 'tessalind'");
    }
    // The connection the alias describes is refused, the error naming the
    // alias and the server as given (as `uri`, or without its password),
    // with libpq's reason, which holds `reason`.
    void expectRefused(const std::string& place, const std::string& shown, const std::string& reason)
    {
        SCOPED_TRACE(place);
        const EngineError refused = errorOf([&] { engine().openTable(place, "T.DB", OpenMode::ReadWrite); });
        EXPECT_EQ(refused.code(), code::ServerUnreachable);
        EXPECT_THAT(refused.message(), ::testing::StartsWith("Cannot connect to the database server\nServer: " + shown +
                                                             "\nTable: T.DB\nDetail: "));
        EXPECT_THAT(refused.message(), HasSubstr(reason));
        EXPECT_THAT(refused.message(), Not(HasSubstr("segredo")));
    }

    TempDir dir;
    std::unique_ptr<pgtest::Server> server;
    std::unique_ptr<pgtest::Database> db;
    std::string ca, otherCa;
};

TEST_F(ServerTlsTest, TheRightCaAndHostNameConnectEncryptedAndAnythingElseIsRefused)
{
    startServer(true);
    setAlias(uri("localhost", "sslmode=verify-full&sslrootcert=" + ca));
    engine().createTable("Turma", "T.DB", probeSchema());
    {
        auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
        table->insert(std::nullopt, {"Soneto", "Camões", "x"});
        EXPECT_EQ(table->first()->values[0], "Soneto");
        EXPECT_EQ(encrypted(), "true\n");
    }
    // verify-ca checks the CA alone, not the name the server is reached by.
    {
        auto table = engine().openTable(uri("127.0.0.1", "sslmode=verify-ca&sslrootcert=" + ca), "T.DB",
                                        OpenMode::ReadOnly);
        EXPECT_EQ(table->first()->values[0], "Soneto");
        EXPECT_EQ(encrypted(), "true\n");
    }

    // Each refusal names the server without the password it was given.
    const auto withPassword = [&](const std::string& host, const std::string& tls) {
        return "postgresql://postgres:segredo@" + host + ":" + std::to_string(server->port()) + "/" + db->name() +
               "?" + tls;
    };
    const auto shownAs = [&](const std::string& host, const std::string& tls) {
        return "postgresql://postgres@" + host + ":" + std::to_string(server->port()) + "/" + db->name() + "?" + tls;
    };
    struct Case {
        const char* what;
        std::string host, tls, reason;
    };
    for (const Case& c : std::vector<Case>{
             {"a CA that did not sign the server's certificate", "localhost",
              "sslmode=verify-full&sslrootcert=" + otherCa, "certificate verify failed"},
             {"the same under verify-ca", "localhost", "sslmode=verify-ca&sslrootcert=" + otherCa,
              "certificate verify failed"},
             {"a host name the certificate does not name", "127.0.0.1", "sslmode=verify-full&sslrootcert=" + ca,
              "does not match host name \"127.0.0.1\""},
             {"a CA file that is not there", "localhost",
              "sslmode=verify-full&sslrootcert=" + dir.file("missing.crt"),
              "root certificate file \"" + dir.file("missing.crt") + "\" does not exist"},
         }) {
        SCOPED_TRACE(c.what);
        expectRefused(withPassword(c.host, c.tls), shownAs(c.host, c.tls), c.reason);
    }
    // Through the alias, the error names it too.
    setAlias(uri("127.0.0.1", "sslmode=verify-full&sslrootcert=" + ca));
    const EngineError refused = errorOf([&] { engine().openTable("Turma", "T.DB", OpenMode::ReadWrite); });
    EXPECT_THAT(refused.message(),
                HasSubstr("Alias: Turma\nServer: " + uri("127.0.0.1", "sslmode=verify-full&sslrootcert=" + ca)));
}

TEST_F(ServerTlsTest, AnAliasThatRequiresTlsIsRefusedByAServerWithoutIt)
{
    startServer(false);
    const std::string plain = uri("localhost", "sslmode=disable");
    engine().createTable(plain, "T.DB", probeSchema());
    {
        auto table = engine().openTable(plain, "T.DB", OpenMode::ReadWrite);
        EXPECT_EQ(encrypted(), "false\n");
    }
    for (const std::string& tls :
         std::vector<std::string>{"sslmode=require", "sslmode=verify-full&sslrootcert=" + dir.file("ca.crt")}) {
        const std::string place = "postgresql://postgres:segredo@localhost:" + std::to_string(server->port()) + "/" +
                                  db->name() + "?" + tls;
        expectRefused(place,
                      "postgresql://postgres@localhost:" + std::to_string(server->port()) + "/" + db->name() + "?" +
                          tls,
                      "server does not support SSL, but SSL was required");
    }
}

}  // namespace

// The administrator tool's own command line, as a shell user meets it: its
// version, its help and the help of a family of commands on standard output
// with status 0; a family without a command, or a command it does not know,
// on standard error with status 1 and the commands there are.
#include "tests/tools/toolrun.h"

#include <QCoreApplication>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

ToolRun admin(const QStringList& args) { return runAdmin(args); }

TEST(AdminCommandLine, AnswersAsAShellUserExpects)
{
    const struct {
        QStringList args;
        int status;
        const char* out;  // what standard output begins with
        const char* err;  // what standard error begins with
        const char* lists;  // a command the answer lists
        const char* omits;  // one it does not
    } cases[] = {
        {{"--version"}, 0, "tessalind-admin 1.3\n", "", "", ""},
        {{"--help"}, 0, "usage:\n", "", "tessalind-admin --version", ""},
        {{"text", "--help"}, 0, "usage:\n", "", "tessalind-admin text add", "tessalind-admin table create"},
        {{"table", "-h"}, 0, "usage:\n", "", "tessalind-admin table create", "tessalind-admin text add"},
        {{"text", "add", "--help"}, 0, "usage: tessalind-admin text add ALIAS TABLE", "", "", ""},
        {{}, 1, "", "usage:\n", "tessalind-admin alias list", ""},
        {{"text"}, 1, "", "tessalind-admin: 'text' needs a command after it\nusage:\n", "tessalind-admin text show",
         "tessalind-admin alias list"},
        {{"text", "frob"}, 1, "", "tessalind-admin: unknown command 'text frob'\nusage:\n",
         "tessalind-admin text delete", "tessalind-admin rtf text"},
        {{"frob"}, 1, "", "tessalind-admin: unknown command 'frob'\nusage:\n", "tessalind-admin rtf text", ""},
    };
    for (const auto& c : cases) {
        const ToolRun run = admin(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_THAT(run.out, StartsWith(c.out)) << what;
        EXPECT_THAT(run.err, StartsWith(c.err)) << what;
        if (!*c.out) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (!*c.err) {
            EXPECT_EQ(run.err, "") << what;
        }
        const std::string& answer = c.status == 0 ? run.out : run.err;
        if (*c.lists) {
            EXPECT_THAT(answer, HasSubstr(c.lists)) << what;
        }
        if (*c.omits) {
            EXPECT_THAT(answer, Not(HasSubstr(c.omits))) << what;
        }
    }
}

}  // namespace

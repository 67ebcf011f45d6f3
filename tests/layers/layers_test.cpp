#include "tests/layers/layercheck.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Joins each violation's "file:line: reason" text, one per line, so that a failing assertion
// prints every violation found.
std::string listed(const std::vector<LayerCheck::Violation>& violations)
{
    std::string text;
    for (const LayerCheck::Violation& v : violations)
        text += v.text() + "\n";
    return text;
}

// A tree of one source file: a comment, a system include, then `include` on
// line 3.
void plant(const TempDir& tree, const std::string& file, const std::string& include)
{
    const std::filesystem::path path = std::filesystem::path(tree.path()) / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "// planted\n#include <QWidget>\n#include \"" << include << "\"\n";
}

} // namespace

TEST(Layers, NoIncludeOfTheTreeBreaksTheLayers)
{
    // Checks the program's own tree, named by TESS_SOURCE_DIR; any violations are printed in the
    // failure message.
    const std::vector<LayerCheck::Violation> violations = LayerCheck(TESS_SOURCE_DIR).run();
    EXPECT_TRUE(violations.empty()) << listed(violations);
}

TEST(Layers, AnIncludeUpwardOrBesideIsRefusedWithItsFileAndLine)
{
    struct Case {
        const char* file;
        const char* include;
    };
    // For example, tests/richtext may not reach tests/library because library is not in richtext's
    // reach. A newfolder path has no layer, so its unit is "" and it is refused either as includer
    // or as included.
    const Case refused[] = {
        {"dataset/planted.cpp", "library/cadmemoria.h"},                  // upward
        {"platform/storage/common/planted.h", "dataset/wwtable.h"},      // the platform knows no program
        {"dataset/planted.cpp", "platform/storage/sqlite/sqlitedb.h"},   // past storage's interface
        {"platform/storage/sqlite/planted.cpp", "platform/storage/loader/loader.h"}, // engine beside loader
        {"memorize/planted.cpp", "richtext/wwdbrichedit.h"},            // side by side
        {"richtext/planted.cpp", "memorize/telamemoria.h"},
        {"richtext/planted.cpp", "dbcontrols/grid/wwdbgrid.h"},
        {"dbcontrols/grid/planted.cpp", "dbcontrols/navigator/wwdbnavigator.h"}, // another family
        {"dbcontrols/intl/planted.h", "dataset/field.h"},
        {"tests/dataset/planted_test.cpp", "dbcontrols/grid/wwdbgrid.h"}, // a test reaches no higher
        {"tests/richtext/planted_test.cpp", "tests/library/planted.h"},
        {"newfolder/planted.cpp", "dataset/wwtable.h"},                    // a folder not in the table
        {"library/planted.cpp", "newfolder/planted.h"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.file) + " → " + c.include);
        TempDir tree;
        plant(tree, c.file, c.include);
        const std::vector<LayerCheck::Violation> violations = LayerCheck(tree.path()).run();
        // ASSERT rather than EXPECT, so that a case with no violation stops before violations[0]
        // is read.
        ASSERT_EQ(violations.size(), 1u) << listed(violations);
        EXPECT_EQ(violations[0].file, c.file);
        EXPECT_EQ(violations[0].line, 3);
        EXPECT_EQ(violations[0].included, c.include);
        // rfind at position 0 returns 0 only when the text starts with "file:3: ".
        EXPECT_EQ(violations[0].text().rfind(std::string(c.file) + ":3: ", 0), 0u) << violations[0].text();
    }
}

TEST(Layers, AnIncludeDownwardIsTaken)
{
    struct Case {
        const char* file;
        const char* include;
    };
    // ui_telamemoria.h has no folder, so the include pattern never matches it. tests/dataset is no
    // layer, but dataset lies within richtext's reach, so tests/richtext may include it.
    const Case taken[] = {
        {"library/planted.cpp", "dataset/wwtable.h"},
        {"app/planted.cpp", "platform/core/exception.h"},           // any depth below
        {"richtext/planted.cpp", "dbcontrols/intl/wwintl.h"},       // the generic texts lie below richtext
        {"dbcontrols/recordview/planted.cpp", "richtext/wwdbrichedit.h"},
        {"memorize/planted.cpp", "memorize/words.h"},
        {"memorize/planted.cpp", "ui_telamemoria.h"},               // a generated window layout
        {"tests/dbcontrols/grid/planted_test.cpp", "library/textstable.h"}, // the texts fixture
        {"tests/richtext/planted_test.cpp", "tests/dataset/cursorfixture.h"},
        {"tests/platform/storage/planted_test.cpp", "platform/storage/sqlite/sqlitedb.h"},
        {"tests/memorize/planted_test.cpp", "tests/support/tempdir.h"},
    };
    for (const Case& c : taken) {
        SCOPED_TRACE(std::string(c.file) + " → " + c.include);
        TempDir tree;
        plant(tree, c.file, c.include);
        // The second run only builds the message shown on failure.
        EXPECT_TRUE(LayerCheck(tree.path()).run().empty()) << listed(LayerCheck(tree.path()).run());
    }
}

TEST(Layers, BuildAndHiddenFoldersAreNotRead)
{
    TempDir tree;
    // "build" and names starting with "." are pruned as directories, so both of these plants go
    // unread despite breaking the layers.
    plant(tree, "build/default/dataset/planted.cpp", "library/cadmemoria.h");
    plant(tree, ".git/dataset/planted.cpp", "library/cadmemoria.h");
    plant(tree, "dataset/planted.cpp", "library/cadmemoria.h");
    const std::vector<LayerCheck::Violation> violations = LayerCheck(tree.path()).run();
    ASSERT_EQ(violations.size(), 1u) << listed(violations);
    EXPECT_EQ(violations[0].file, "dataset/planted.cpp");
}

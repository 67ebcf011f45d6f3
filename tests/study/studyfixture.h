#pragma once
// A library of texts behind the alias "Tessalind" of an engine configuration
// of the test's own, and the person's data directory (where the practice
// record goes) in the same temporary directory, so that no test writes into
// the home of whoever runs it.
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// A poem as the register window stores it: a title in bold, lines broken
// inside a paragraph, a blank line between stanzas, a list of two items.
inline const char* const kPoemRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n"
    "\\pard\\b Can\\'e7\\'e3o do ex\\'edlio\\b0\\par\n"
    "\\pard Minha terra tem palmeiras,\\line Onde canta o Sabi\\'e1;\\par\n"
    "\\par\n"
    "\\pard{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 As aves, que aqui "
    "gorjeiam,\\par\n"
    "{\\pntext\\f0\\'b7\\tab}N\\'e3o gorjeiam como l\\'e1.\\par\n"
    "}";

class StudyFixture : public ::testing::Test {
protected:
    StudyFixture()
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << dir.file("library") << "\n";
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        auto table = engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        poem = table->insert(std::nullopt, {"Canção do exílio", "Gonçalves Dias", "Poesia", "Minha terra tem palmeiras",
                                            std::string(kPoemRtf)});
    }
    ~StudyFixture() override
    {
        storage::Engine::instance().removeAllPasswords();
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        ::unsetenv("XDG_DATA_HOME");
    }

    TempDir dir;
    ErrorRecorder errors;
    storage::RowId poem = 0;
};

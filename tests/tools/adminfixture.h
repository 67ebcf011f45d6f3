#pragma once
// The administrator tool run over a library of the test's own: an engine
// configuration with the alias "Livros" and the person's data directory
// (where the practice record goes), both in a temporary directory, in this
// process and in the tool's.
#include "tests/support/tempdir.h"
#include "tests/tools/toolrun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

class AdminFixture : public ::testing::Test {
protected:
    AdminFixture()
    {
        config = dir.file("engine.ini");
        std::ofstream(config) << "[Aliases]\nLivros=" << dir.file("library") << "\n";
        ::setenv("TESSALIND_ENGINE_CONFIG", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    ~AdminFixture() override
    {
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        ::unsetenv("XDG_DATA_HOME");
    }

    ToolRun admin(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALIND_ENGINE_CONFIG"), QString::fromStdString(config));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir.file("data")));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return runAdmin(args, env);
    }

    TempDir dir;
    std::string config;
};

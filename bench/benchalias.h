#pragma once
// The alias "Bench" over a fresh folder of its own, in shared memory when
// the machine has it (each write is a durable transaction, cheap there; the
// reads measured are the same wherever the file lies). The folder goes with
// the object.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class BenchAlias {
public:
    BenchAlias()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tessalind-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_dir = pattern;
        const std::string config = m_dir + "/engine.ini";
        std::ofstream(config) << "[Aliases]\nBench=" << m_dir << "\n";
        ::setenv("TESSALIND_ENGINE_CONFIG", config.c_str(), 1);
    }
    ~BenchAlias()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    BenchAlias(const BenchAlias&) = delete;
    BenchAlias& operator=(const BenchAlias&) = delete;

private:
    std::string m_dir;
};

#pragma once
// A fresh folder of a benchmark's own, in shared memory when the machine has
// it (each write is a durable transaction, cheap there; the reads measured
// are the same wherever the file lies), gone with the object; and an alias
// ("Bench" unless named) over such a folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class BenchFolder {
public:
    BenchFolder()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tessalind-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class BenchAlias {
public:
    explicit BenchAlias(const char* name = "Bench")
    {
        const std::string config = m_folder.path() + "/engine.ini";
        std::ofstream(config) << "[Aliases]\n" << name << "=" << m_folder.path() << "\n";
        ::setenv("TESSALIND_ENGINE_CONFIG", config.c_str(), 1);
    }

private:
    BenchFolder m_folder;
};

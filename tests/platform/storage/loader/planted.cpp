// A library planted where no library should be looked for: loading it leaves
// a mark in the file named by TESS_PLANTED_MARKER, so a test sees that it ran.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMark()
{
    if (const char* path = std::getenv("TESS_PLANTED_MARKER"))
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
}

}  // namespace

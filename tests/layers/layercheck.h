#pragma once
// Reads every quoted #include of the C++ sources under a tree and says which
// ones break the layers: a folder may include its own files and those of the
// folders below it, never one above or beside it. The table of the layers is
// in layercheck.cpp, and nowhere else.

#include <string>
#include <vector>

class LayerCheck {
public:
    struct Violation {
        std::string file;     // relative to the tree, with '/'
        int line = 0;
        std::string included; // as written between the quotes
        std::string reason;

        // "file:line: reason", as a compiler would name it.
        std::string text() const;
    };

    explicit LayerCheck(std::string root);

    // Every include of every .h/.cpp/.c/.cc file under the tree that its
    // folder may not make, in the order of the files' paths and lines. The
    // build folders and hidden folders are not read.
    std::vector<Violation> run() const;

    // The includes of one file, given by its path relative to the tree.
    std::vector<Violation> checkFile(const std::string& relativePath) const;

private:
    std::string m_root;
};

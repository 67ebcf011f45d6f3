#include "app/commandline.h"

#include <algorithm>

namespace {

const char* const kHelp =
    "Usage: tessalind [--help | --version]\n"
    "Tessalind de Textos keeps a library of formatted texts and drills them: each\n"
    "press of \"Sumir Palavras\" blanks a share of a text's words until you know it\n"
    "by heart. Its windows speak Brazilian Portuguese.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Without options it opens its main window; it needs a graphical display.\n"
    "The texts are the table Memorizar.DB of the storage engine's alias Tessalind;\n"
    "tessalind-admin(1) manages them from the command line. See tessalind(1).\n";

bool has(const std::vector<std::string>& args, const char* option)
{
    return std::find(args.begin(), args.end(), option) != args.end();
}

}  // namespace

std::optional<int> answerCommandLine(const std::vector<std::string>& args, std::ostream& out)
{
    // Help before version, as "--version --help" asks what the options are.
    if (has(args, "--help") || has(args, "-h")) {
        out << kHelp;
    } else if (has(args, "--version")) {
        out << "tessalind " TESS_VERSION "\n";
    } else {
        return std::nullopt;
    }
    out.flush();
    return out ? 0 : 1;
}

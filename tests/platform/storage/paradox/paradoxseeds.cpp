// Writes the seed corpus of the paradox_table fuzz target: the fixtures of
// the reader's tests in the target's input form (the data file's length,
// the data file, the memo file). Run by hand when the writer changes:
//   build/default/bin/paradox_seeds fuzz/corpus/paradox_table
// With --library DIR it writes an old program's library instead, Memorizar.DB
// and Memorizar.MB with two formatted poems, to try the conversion by hand.
#include "tests/platform/storage/paradox/paradoxwriter.h"

#include <fstream>
#include <iostream>

using paradoxtest::Cell;
using paradoxtest::ParadoxWriter;
using storage::paradox::ParadoxFieldType;

namespace {

void save(const std::string& dir, const std::string& name, const std::string& data, const std::string* memo)
{
    std::string input(4, '\0');
    ParadoxWriter::put32(reinterpret_cast<unsigned char*>(input.data()),
                         std::uint32_t(data.size()) | (memo ? 0u : 0x80000000u));
    input += data;
    if (memo)
        input += *memo;
    std::ofstream(dir + "/" + name, std::ios::binary) << input;
}

ParadoxWriter texts(int version, int codePage)
{
    ParadoxWriter w(version, codePage, 1);
    w.addField("Titulo", ParadoxFieldType::Alpha, 50);
    w.addField("Autor", ParadoxFieldType::Alpha, 40);
    w.addField("Assunto", ParadoxFieldType::Alpha, 25);
    w.addField("PrimeiraLinha", ParadoxFieldType::Alpha, 70);
    w.addField("Texto", ParadoxFieldType::Memo, 30);
    return w;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--library") {
        ParadoxWriter w = texts(12, 1252);
        w.addRow({ParadoxWriter::alpha("Via L\xE1" "ctea"), ParadoxWriter::alpha("Olavo Bilac"),
                  ParadoxWriter::alpha("Soneto"), ParadoxWriter::alpha("Ora (direis) ouvir estrelas!"),
                  ParadoxWriter::blob("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 "
                                      "\\b Ora (direis) ouvir estrelas!\\b0  Certo\\par\n"
                                      "Perdeste o senso!\" E eu vos direi, no entanto,\\par\n"
                                      "Que, para ouvi-las, muita vez desperto\\par\n"
                                      "E abro as janelas, p\\'e1lido de espanto...\\par\n}")});
        w.addRow({ParadoxWriter::alpha("Can\xE7\xE3o do ex\xEDlio"), ParadoxWriter::alpha("Gon\xE7" "alves Dias"),
                  ParadoxWriter::alpha("Poesia"), ParadoxWriter::alpha("Minha terra tem palmeiras"),
                  ParadoxWriter::blob("Minha terra tem palmeiras,\r\nOnde canta o Sabi\xE1;\r\n"
                                      "As aves, que aqui gorjeiam,\r\nN\xE3o gorjeiam como l\xE1.")});
        const std::string data = w.data();
        std::ofstream(std::string(argv[2]) + "/Memorizar.DB", std::ios::binary) << data;
        std::ofstream(std::string(argv[2]) + "/Memorizar.MB", std::ios::binary) << w.memo();
        return 0;
    }
    if (argc != 2) {
        std::cerr << "usage: paradox_seeds DIRECTORY | --library DIRECTORY\n";
        return 1;
    }
    const std::string dir = argv[1];
    for (const int version : {3, 5, 10, 12}) {
        ParadoxWriter w = texts(version, version == 3 ? 437 : 1252);
        w.setRowsPerBlock(2);
        w.addRow({ParadoxWriter::alpha("Can\x87\xC6o"), ParadoxWriter::alpha("A"), ParadoxWriter::alpha("P"),
                  ParadoxWriter::alpha("L"), ParadoxWriter::blob("{\\rtf1 curto}")});
        w.addRow({ParadoxWriter::alpha("B"), ParadoxWriter::alpha("A"), ParadoxWriter::alpha("P"),
                  ParadoxWriter::alpha("L"), ParadoxWriter::blob(std::string(100, 'p'))});
        w.addRow({ParadoxWriter::alpha("C"), ParadoxWriter::alpha("A"), ParadoxWriter::alpha("P"),
                  ParadoxWriter::alpha("L"), ParadoxWriter::blob(std::string(2500, 'g'))});
        const std::string data = w.data();
        save(dir, "texts-v" + std::to_string(version), data, &w.memo());
        if (version == 12)
            save(dir, "texts-no-memo-file", data, nullptr);
    }
    ParadoxWriter all(12, 1252, 1);
    const std::pair<ParadoxFieldType, int> types[] = {
        {ParadoxFieldType::Alpha, 5}, {ParadoxFieldType::Date, 4}, {ParadoxFieldType::Short, 2},
        {ParadoxFieldType::Long, 4}, {ParadoxFieldType::Money, 8}, {ParadoxFieldType::Number, 8},
        {ParadoxFieldType::Logical, 1}, {ParadoxFieldType::Memo, 12}, {ParadoxFieldType::Binary, 10},
        {ParadoxFieldType::FormattedMemo, 12}, {ParadoxFieldType::Ole, 10}, {ParadoxFieldType::Graphic, 10},
        {ParadoxFieldType::Time, 4}, {ParadoxFieldType::Timestamp, 8}, {ParadoxFieldType::AutoIncrement, 4},
        {ParadoxFieldType::Bcd, 2}, {ParadoxFieldType::Bytes, 2}};
    for (const auto& [type, size] : types)
        all.addField("F" + std::to_string(int(type)), type, size);
    all.addRow({ParadoxWriter::alpha("abc"), ParadoxWriter::integer(729469, 4), ParadoxWriter::integer(-3, 2),
                ParadoxWriter::integer(7, 4), ParadoxWriter::real(1.5), ParadoxWriter::real(-2.0),
                ParadoxWriter::logical(true), ParadoxWriter::blob("memo memo memo"), ParadoxWriter::blob("bin"),
                ParadoxWriter::blob("fmt"), ParadoxWriter::blob("ole"), ParadoxWriter::blob("gif"),
                ParadoxWriter::integer(1000, 4), ParadoxWriter::real(6.3e13), ParadoxWriter::integer(1, 4),
                ParadoxWriter::bcd(std::string(30, '0') + "12", 2, false), Cell{"xy"}});
    const std::string data = all.data();
    save(dir, "every-type", data, &all.memo());
    ParadoxWriter empty = texts(12, 1252);
    const std::string emptyData = empty.data();
    save(dir, "empty", emptyData, &empty.memo());
    ParadoxWriter secret = texts(12, 1252);
    secret.setProtected(true);
    secret.addRow({ParadoxWriter::alpha("x")});
    const std::string secretData = secret.data();
    save(dir, "protected", secretData, &secret.memo());
    return 0;
}

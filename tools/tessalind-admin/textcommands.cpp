// The texts table from the command line: create one, list, add, show and
// delete texts. Every read and write goes through the same table object and
// record cursor as the register window, so a text added here meets the same
// checks (required fields, field sizes, stored pictures) with the same
// messages.
#include "tools/tessalind-admin/command.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "platform/core/exception.h"
#include "platform/storage/common/storage.h"
#include "platform/core/utf8.h"
#include "tools/tessalind-admin/opentexts.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <QObject>

#include <iostream>
#include <map>
#include <memory>

namespace {

std::string stored(const TField* field)
{
    if (const auto* memo = qobject_cast<const TMemoField*>(field))
        return memo->AsBytes().toStdString();
    return field->AsString().toStdString();
}

// Rows read at a time by a listing.
constexpr int kListBatch = 256;

const AdminCommand tableCreate{
    "table create", "ALIAS TABLE [--collation LOCALE]",
    "create an empty texts table (the program's five fields), its indexes in the dictionary order of LOCALE "
    "(pt_BR unless given)",
    [](std::vector<std::string> args) {
        const std::optional<std::string> collation = takeOption(args, "--collation");
        expectArgs(args, 2, tableCreate);
        storage::TableSchema schema = TextsTable::schema();
        if (collation)
            schema.collation = *collation;
        storage::Engine::instance().createTable(args[0], args[1], schema);
        return 0;
    }};

const AdminCommand textList{
    "text list", "ALIAS TABLE [--index NAME]",
    "the texts, a line each: number, title, author, subject, first line, bytes of the text (tab-separated), "
    "in stored order or in the order of the index NAME (as table info names it)",
    [](std::vector<std::string> args) {
        const std::optional<std::string> index = takeOption(args, "--index");
        expectArgs(args, 2, textList);
        // Read straight from the engine, without the memos, whose lengths
        // the engine gives: a library of long texts is listed without
        // loading one. The table object, never opened, says which fields
        // are listed and refuses a table without them as an opening would.
        QObject owner;
        const TwwTable* fields = TextsTable::make(&owner, QStringLiteral("TabMemoria"),
                                                  QString::fromStdString(args[0]), QString::fromStdString(args[1]));
        givePasswordIfProtected(args[0], args[1]);
        const auto table = storage::Engine::instance().openTable(args[0], args[1], storage::OpenMode::ReadOnly);
        const std::vector<int> columns = fields->FieldColumns(table->schema());
        if (index)
            table->setOrder(*index);
        std::int64_t number = 0;
        // A batch of rows at a time, the memos' sizes of the batch asked at once.
        const auto print = [&](const std::vector<storage::Row>& rows) {
            std::vector<storage::RowId> ids;
            for (const storage::Row& row : rows)
                ids.push_back(row.id);
            std::map<std::size_t, std::vector<std::optional<std::int64_t>>> sizes;
            for (std::size_t f = 0; f < columns.size(); ++f)
                if (qobject_cast<const TMemoField*>(fields->Fields()[f]))
                    sizes[f] = table->valueSizes(ids, columns[f]);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                std::cout << ++number;
                for (std::size_t f = 0; f < columns.size(); ++f) {
                    if (const auto it = sizes.find(f); it != sizes.end())
                        std::cout << '\t' << it->second[r].value_or(0);
                    else
                        std::cout << '\t' << oneLine(rows[r].values[std::size_t(columns[f])].value_or(std::string()));
                }
                std::cout << '\n';
            }
        };
        const std::optional<storage::Row> first = table->first(storage::Memos::Skip);
        if (!first)
            return 0;
        print({*first});
        for (storage::RowId last = first->id;;) {
            const std::vector<storage::Row> rows = table->after(last, kListBatch, storage::Memos::Skip);
            if (rows.empty())
                break;
            print(rows);
            last = rows.back().id;
        }
        return 0;
    }};

const AdminCommand textAdd{
    "text add", "ALIAS TABLE --title T --author A --subject S --first-line F --text FILE",
    "append a text; FILE holds its rich text (- for standard input); prints the new row's number",
    [](std::vector<std::string> args) {
        const std::optional<std::string> title = takeOption(args, "--title");
        const std::optional<std::string> author = takeOption(args, "--author");
        const std::optional<std::string> subject = takeOption(args, "--subject");
        const std::optional<std::string> firstLine = takeOption(args, "--first-line");
        const std::optional<std::string> textFile = takeOption(args, "--text");
        expectArgs(args, 2, textAdd);
        // Every field of a text must have a value; one left out is named by
        // the option that gives it, as the user typed it.
        const struct {
            const char* option;
            const std::optional<std::string>& value;
            const char* field;
        } required[] = {{"--title", title, "Titulo"},
                        {"--author", author, "Autor"},
                        {"--subject", subject, "Assunto"},
                        {"--first-line", firstLine, "PrimeiraLinha"},
                        {"--text", textFile, "Texto"}};
        for (const auto& r : required)
            if (!r.value || r.value->empty())
                throw Exception(std::string(r.option) + " must have a value: every text has its " + r.field);
        // Read before anything is written, so that a missing file stores
        // nothing; one longer than the engine stores is refused before it
        // is read whole.
        const std::string text = readFileBytes(*textFile, std::size_t(storage::kMaxValueBytes));
        if (text.empty())
            throw Exception("the file of --text, " + *textFile + ", is empty: every text has its Texto");
        OpenTexts texts(args[0], args[1]);
        TwwTable* cursor = texts.cursor;
        cursor->Append();
        const auto set = [cursor](const char* name, const std::optional<std::string>& value) {
            if (!value)
                return;
            if (!storage::Utf8::decode(*value))
                throw Exception(std::string("the value for ") + name + " is not valid UTF-8");
            cursor->FieldByName(QString::fromLatin1(name))->setAsString(QString::fromStdString(*value));
        };
        set("Titulo", title);
        set("Autor", author);
        set("Assunto", subject);
        set("PrimeiraLinha", firstLine);
        qobject_cast<TMemoField*>(cursor->FieldByName(QStringLiteral("Texto")))
            ->setAsBytes(QByteArray::fromStdString(text));
        cursor->Post();
        std::cout << cursor->RecNo() << '\n';
        return 0;
    }};

const AdminCommand textShow{
    "text show", "ALIAS TABLE N [--field NAME]",
    "the fields of text N, a line each; with --field only that value (a text's stored bytes as they are)",
    [](std::vector<std::string> args) {
        const std::optional<std::string> fieldName = takeOption(args, "--field");
        expectArgs(args, 3, textShow);
        const std::int64_t number = OpenTexts::rowNumber(args[2]);
        OpenTexts texts(args[0], args[1]);
        TwwTable* cursor = texts.cursor;
        if (fieldName) {
            TField* field = cursor->FindField(QString::fromStdString(*fieldName));
            if (!field) {
                std::string names;
                for (const TField* f : cursor->Fields())
                    names += (names.empty() ? "" : ", ") + f->FieldName().toStdString();
                throw Exception("there is no field '" + *fieldName + "'; the fields are " + names);
            }
            texts.goToRow(number);
            const bool memo = qobject_cast<TMemoField*>(field) != nullptr;
            std::cout << stored(field) << (memo ? "" : "\n");
            return 0;
        }
        texts.goToRow(number);
        for (TField* field : cursor->Fields())
            std::cout << field->FieldName().toStdString() << ": " << stored(field) << '\n';
        return 0;
    }};

const AdminCommand textDelete{"text delete", "ALIAS TABLE N", "delete text N",
                              [](const std::vector<std::string>& args) {
                                  expectArgs(args, 3, textDelete);
                                  const std::int64_t number = OpenTexts::rowNumber(args[2]);
                                  OpenTexts texts(args[0], args[1]);
                                  texts.goToRow(number);
                                  texts.cursor->Delete();
                                  return 0;
                              }};

}  // namespace

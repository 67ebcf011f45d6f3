#pragma once
// The table the engine's tests share with their second process
// (storage_probe), on either driver: a title, an author, and a memo its writer fills.
#include "platform/storage/common/storage.h"

inline storage::TableSchema probeSchema()
{
    using storage::FieldType;
    storage::TableSchema s;
    s.fields = {{"Titulo", FieldType::String, 20, true}, {"Autor", FieldType::String, 20, false},
                {"Texto", FieldType::Memo, 240, false}};
    s.indexes = {{"ByTitulo", {"Titulo"}, true, false}};
    return s;
}

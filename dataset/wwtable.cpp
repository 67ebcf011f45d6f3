#include "dataset/wwtable.h"

#include "dataset/allrows.h"
#include "dataset/changewatch.h"
#include "dataset/field.h"
#include "dataset/keptrows.h"
#include "dataset/memofield.h"
#include "dataset/recordfilterrows.h"
#include "dataset/stringfield.h"
#include "dataset/wwdatasource.h"

#include <algorithm>
#include <utility>

namespace {

using Direction = TRowChooser::Direction;

QString typeName(storage::FieldType type) { return QString::fromUtf8(storage::fieldTypeName(type)); }

}  // namespace

TwwTable::TwwTable(QObject* parent) : QObject(parent) {}

TwwTable::~TwwTable()
{
    // Destroying the table drops a pending change without a notification:
    // the controls that would hear of it may already be gone.
    m_rows.reset();
    m_changes.reset();
    m_table.reset();
    m_state = dsInactive;
    for (const QPointer<TwwDataSource>& source : m_dataSources)
        if (source)
            source->m_dataSet = nullptr;
    for (TField* field : m_fields) {
        field->m_dataSet = nullptr;
        field->m_column = -1;
        if (m_dynamicFields)
            delete field;
    }
}

Exception TwwTable::error(const QString& message) const
{
    if (objectName().isEmpty())
        return Exception(message.toStdString());
    return Exception(QStringLiteral("%1: %2").arg(objectName(), message).toStdString());
}

// ---- settings

void TwwTable::checkInactive() const
{
    if (Active())
        throw error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TwwTable::setDatabaseName(const QString& name)
{
    checkInactive();
    m_databaseName = name;
}

void TwwTable::setTableName(const QString& name)
{
    checkInactive();
    m_tableName = name;
}

void TwwTable::setReadOnly(bool readOnly)
{
    checkInactive();
    m_readOnly = readOnly;
}

void TwwTable::setExclusive(bool exclusive)
{
    checkInactive();
    m_exclusive = exclusive;
}

void TwwTable::setOnFilterRecord(TFilterRecordEvent filter)
{
    const bool wasActive = filterActive();
    m_onFilterRecord = std::move(filter);
    chooseRows();
    if (Active() && (wasActive || filterActive()))
        First();
}

void TwwTable::setFilterCondition(TFilterView::Condition condition, storage::Memos memos)
{
    const bool wasActive = filterActive();
    m_view = condition ? std::make_unique<TFilterView>(std::move(condition), memos) : nullptr;
    chooseRows();
    if (Active() && (wasActive || filterActive()))
        First();
}

void TwwTable::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (Active()) {
        CheckBrowseMode();
        m_filtered = filtered;
        chooseRows();
        try {
            First();
        } catch (...) {
            m_filtered = !filtered;
            chooseRows();
            throw;
        }
    } else {
        m_filtered = filtered;
    }
}

void TwwTable::setPictureMasks(const QStringList& masks)
{
    m_pictureMasks = masks;
    m_pictures.reset();
}

void TwwTable::setBufferCount(int count)
{
    m_bufferCount = std::max(1, count);
    if (Active() && m_state == dsBrowse) {
        moveTo(positionAt(m_current, Anchor::Keep), m_bof, m_eof);
        notifyDataChanged();
    }
}

// ---- opening and closing

void TwwTable::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TwwTable::Open()
{
    if (Active())
        return;
    if (m_exclusive)
        throw error(QStringLiteral("The storage engine opens tables shared only; exclusive opening is not supported"));
    fire(BeforeOpen);
    std::unique_ptr<storage::Table> opened;
    while (!opened) {
        try {
            opened = openReadWriteOrReadOnly();
        } catch (const storage::EngineError& e) {
            if (e.code() != storage::code::InsufficientRights || !OnPassword || !OnPassword())
                throw;
        }
    }
    m_table = std::move(opened);
    Position start;
    try {
        // Listening starts before the first read, so that no write comes
        // unseen between the two.
        m_changes = TChangeWatch::over(*m_table, [this] { return followChanges(); });
        bindFields();
        if (!m_indexName.isEmpty())
            m_table->setOrder(m_indexName.toStdString());
        chooseRows();
        start = positionAt(m_rows->first(), Anchor::Top);
    } catch (...) {
        unbindFields();
        m_rows.reset();
        m_changes.reset();
        m_table.reset();
        throw;
    }
    moveTo(std::move(start), true, false);
    setState(dsBrowse);
    notifyDataChanged();
    fire(AfterOpen);
    if (m_current)
        fire(AfterScroll);
}

std::unique_ptr<storage::Table> TwwTable::openReadWriteOrReadOnly()
{
    if (m_readOnly)
        return openEngineTable(storage::OpenMode::ReadOnly);
    try {
        return openEngineTable(storage::OpenMode::ReadWrite);
    } catch (const storage::EngineError& e) {
        if (e.code() != storage::code::TableReadOnly)
            throw;
    }
    return openEngineTable(storage::OpenMode::ReadOnly);
}

std::unique_ptr<storage::Table> TwwTable::openEngineTable(storage::OpenMode mode)
{
    return storage::Engine::instance().openTable(m_databaseName.toStdString(), m_tableName.toStdString(), mode);
}

void TwwTable::bindFields()
{
    const storage::TableSchema& schema = m_table->schema();
    if (m_fields.empty()) {
        // No persistent fields: one per column, for this opening only.
        for (const storage::FieldDef& def : schema.fields) {
            TField* field = nullptr;
            if (def.type == storage::FieldType::String)
                field = new TStringField(this);
            else if (def.type == storage::FieldType::Memo)
                field = new TMemoField(this);
            else
                continue;  // no field class; the column keeps its stored values
            field->setFieldName(QString::fromStdString(def.name));
            field->setSize(def.size);
            field->setRequired(def.required);
            field->setDisplayWidth(def.type == storage::FieldType::Memo ? 10 : def.size);
            field->setDataSet(this);
        }
        m_dynamicFields = true;
    }
    std::vector<int> columns;
    try {
        columns = FieldColumns(schema);
    } catch (...) {
        unbindFields();
        throw;
    }
    for (std::size_t f = 0; f < m_fields.size(); ++f)
        m_fields[f]->m_column = columns[f];
}

std::vector<int> TwwTable::FieldColumns(const storage::TableSchema& schema) const
{
    std::vector<int> columns;
    for (TField* field : m_fields) {
        int column = -1;
        for (std::size_t i = 0; i < schema.fields.size(); ++i)
            if (QString::fromStdString(schema.fields[i].name).compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                column = int(i);
        if (column < 0)
            throw error(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
        const storage::FieldType actual = schema.fields[std::size_t(column)].type;
        if (actual != field->DataType())
            throw error(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                            .arg(field->FieldName(), typeName(field->DataType()), typeName(actual)));
        columns.push_back(column);
    }
    return columns;
}

void TwwTable::unbindFields()
{
    if (m_dynamicFields) {
        const std::vector<TField*> fields = m_fields;
        m_fields.clear();
        for (TField* field : fields) {
            field->m_dataSet = nullptr;
            delete field;
        }
        m_dynamicFields = false;
    }
    for (TField* field : m_fields)
        field->m_column = -1;
}

void TwwTable::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    closeCursor();
    fire(AfterClose);
}

void TwwTable::closeCursor()
{
    // Closing the engine's table releases the row lock of a pending edit.
    m_edit.clear();
    m_insertBefore.reset();
    m_appending = false;
    m_rows.reset();
    m_changes.reset();
    m_table.reset();
    m_pictures.reset();
    for (std::shared_ptr<const storage::Collation>& collation : m_collations)
        collation.reset();
    m_current.reset();
    m_buffer.clear();
    m_activeRecord = 0;
    m_bof = m_eof = true;
    setState(dsInactive);
    notifyDataChanged();
    unbindFields();
}

// ---- state

void TwwTable::checkActive() const
{
    if (!Active())
        throw error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

bool TwwTable::CanModify() const { return m_table && !m_table->readOnly(); }

void TwwTable::checkCanModify() const
{
    if (!CanModify())
        throw error(QStringLiteral("Cannot modify a read-only dataset"));
}

bool TwwTable::IsEmpty() const { return m_state != dsInsert && !m_current; }

void TwwTable::fire(const TDataSetNotifyEvent& event)
{
    if (event)
        event(this);
}

void TwwTable::setState(TDataSetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_modified = false;
    notifyStateChanged();
}

bool TwwTable::followChanges()
{
    if (m_state != dsBrowse || (CanFollowChanges && !CanFollowChanges()))
        return false;
    Refresh();
    return true;
}

// ---- moving

void TwwTable::First()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    moveTo(positionAt(m_rows->first(), Anchor::Top), true, false);
    notifyDataChanged();
    fire(AfterScroll);
}

void TwwTable::Last()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    moveTo(positionAt(m_rows->last(), Anchor::Bottom), false, true);
    notifyDataChanged();
    fire(AfterScroll);
}

int TwwTable::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // Without a current row both flags are set, so a move starts from one.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    std::int64_t moved = 0;
    std::optional<storage::Row> target = m_rows->skip(*m_current, distance, moved);
    // A move that ended before its distance met the end of the table.
    const bool atEnd = std::abs(moved) < std::abs(std::int64_t(distance));
    moveTo(positionAt(std::move(target), Anchor::Keep, int(moved)), atEnd && distance < 0, atEnd && distance > 0);
    notifyDataChanged();
    fire(AfterScroll);
    return int(moved);
}

// ---- changing rows

void TwwTable::Insert() { beginInsert(false); }

void TwwTable::Append() { beginInsert(true); }

void TwwTable::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // The rows around the new one are read before anything changes, so that
    // a failed read leaves the cursor where it was.
    Position position = positionAt(append ? m_rows->last() : m_current, append ? Anchor::Bottom : Anchor::Keep);
    const std::vector<storage::Value> blank(m_table->schema().fields.size());
    // The window shows the blank row where it will be stored.
    std::vector<storage::Row>& rows = position.rows;
    if (rows.empty() || append) {
        rows.push_back(storage::Row{0, blank});
        if (int(rows.size()) > m_bufferCount)
            rows.erase(rows.begin());
        position.active = int(rows.size()) - 1;
    } else {
        rows.insert(rows.begin() + position.active, storage::Row{0, blank});
        if (int(rows.size()) > m_bufferCount)
            rows.pop_back();
    }
    Position previous{m_current, m_buffer, m_activeRecord};
    const bool previousBof = m_bof, previousEof = m_eof;
    m_insertBefore = append || !m_current ? std::nullopt : std::optional<storage::RowId>(m_current->id);
    m_appending = append;
    m_edit = blank;
    moveTo(std::move(position), false, false);
    // The blank row is current, even in an empty table.
    m_bof = m_eof = false;
    setState(dsInsert);
    try {
        fire(OnNewRecord);
    } catch (...) {
        // The new row never showed: go back to where the cursor was.
        m_edit.clear();
        m_insertBefore.reset();
        m_appending = false;
        moveTo(std::move(previous), previousBof, previousEof);
        setState(dsBrowse);
        notifyDataChanged();
        throw;
    }
    notifyDataChanged();
    fire(AfterInsert);
    fire(AfterScroll);
}

void TwwTable::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeEdit);
    const storage::RowId id = m_current->id;
    m_table->lock(id);
    storage::Row row;
    try {
        // A row another program deleted meanwhile fails with the engine's error.
        row = m_table->require(id, storage::Memos::Load);
    } catch (...) {
        m_table->unlock(id);
        throw;
    }
    // Another program may have changed the row since it was shown.
    const bool changed = row.values != m_current->values;
    m_current = std::move(row);
    m_edit = m_current->values;
    if (!m_buffer.empty())
        m_buffer[std::size_t(m_activeRecord)] = *m_current;
    setState(dsEdit);
    if (changed)
        notifyFieldChanged(nullptr);
    fire(AfterEdit);
}

void TwwTable::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw error(QStringLiteral("Dataset not in edit or insert mode"));
    notifyUpdateData();
}

void TwwTable::Post()
{
    checkActive();
    UpdateRecord();
    fire(BeforePost);
    checkPictureMasks();
    checkRequiredFields();
    storage::RowId id = 0;
    if (m_state == dsInsert) {
        id = m_table->insert(m_insertBefore, m_edit);
    } else {
        id = m_current->id;
        m_table->update(id, m_edit);
        m_table->unlock(id);
    }
    // The row is stored: from here on the cursor is in browse on it, even
    // when reading the rows around it fails, so that posting again cannot
    // store it twice.
    storage::Row stored{id, std::move(m_edit)};
    for (storage::Value& value : stored.values)
        if (value && value->empty())
            value.reset();  // stored as no value
    m_edit.clear();
    m_insertBefore.reset();
    m_appending = false;
    Position position;
    try {
        position = positionAt(currentOrNeighbour(id), Anchor::Keep);
    } catch (...) {
        if (!m_buffer.empty())
            m_buffer[std::size_t(m_activeRecord)] = stored;
        m_current = std::move(stored);
        setState(dsBrowse);
        notifyDataChanged();
        throw;
    }
    moveTo(std::move(position), m_bof, m_eof);
    setState(dsBrowse);
    notifyDataChanged();
    fire(AfterPost);
}

void TwwTable::checkPictureMasks()
{
    if (!m_validateWithMask)
        return;
    if (!m_pictures) {
        // An invalid picture fails the post with the picture's own error, so
        // that a damaged check is never taken for a passed one.
        std::vector<std::optional<storage::Picture>> pictures(m_fields.size());
        const auto pictureOf = [this](const QString& fieldName) -> std::optional<std::string> {
            for (const QString& entry : m_pictureMasks) {
                const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
                if (tab > 0 && entry.left(tab).compare(fieldName, Qt::CaseInsensitive) == 0)
                    return entry.mid(tab + 1).toStdString();
            }
            for (const storage::PictureDef& def : m_table->schema().pictures)
                if (QString::fromStdString(def.field).compare(fieldName, Qt::CaseInsensitive) == 0)
                    return def.picture;
            return std::nullopt;
        };
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (const std::optional<std::string> picture = pictureOf(m_fields[i]->FieldName()))
                pictures[i].emplace(*picture);
        m_pictures = std::move(pictures);
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        TField* field = m_fields[i];
        const std::optional<storage::Picture>& picture = (*m_pictures)[i];
        if (!picture || field->ReadOnly() || field->IsNull())
            continue;
        if (!picture->matches(std::u32string_view(field->AsString().toStdU32String()))) {
            focusField(field);
            throw Exception(QStringLiteral("Invalid characters. Field : %1").arg(field->FieldName()).toStdString());
        }
    }
}

void TwwTable::checkRequiredFields()
{
    for (TField* field : m_fields) {
        if (field->Required() && !field->ReadOnly() && field->IsNull()) {
            focusField(field);
            throw Exception(QStringLiteral("Field '%1' must have a value").arg(field->FieldName()).toStdString());
        }
    }
}

void TwwTable::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    const bool inserting = m_state == dsInsert;
    fire(BeforeCancel);
    if (inserting)
        fire(BeforeScroll);
    std::optional<storage::Row> row;
    if (inserting && m_appending)
        row = m_rows->last();
    else if (m_current)
        row = currentOrNeighbour(m_current->id);
    Position position = positionAt(std::move(row), Anchor::Keep);
    if (!inserting)
        m_table->unlock(m_current->id);
    m_edit.clear();
    m_insertBefore.reset();
    m_appending = false;
    moveTo(std::move(position), m_bof, m_eof);
    setState(dsBrowse);
    notifyDataChanged();
    fire(AfterCancel);
    if (inserting)
        fire(AfterScroll);
}

void TwwTable::Delete()
{
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    const storage::RowId id = m_current->id;
    // The row is locked before anything else, as Edit locks it, so that no
    // other program starts editing a row that is going. In edit state this
    // cursor holds the lock already.
    const bool lockHere = m_state == dsBrowse;
    if (lockHere)
        m_table->lock(id);
    try {
        fire(BeforeDelete);
        fire(BeforeScroll);
        m_table->remove(id);  // releases the row's lock
    } catch (...) {
        if (lockHere)
            m_table->unlock(id);
        throw;
    }
    // The row is gone: from here on the cursor is in browse.
    m_edit.clear();
    Position position;
    try {
        position = positionAt(currentOrNeighbour(id), Anchor::Keep);
    } catch (...) {
        setState(dsBrowse);
        notifyDataChanged();
        throw;
    }
    moveTo(std::move(position), m_bof, m_eof);
    setState(dsBrowse);
    notifyDataChanged();
    fire(AfterDelete);
    fire(AfterScroll);
}

void TwwTable::Refresh()
{
    checkActive();
    fire(BeforeRefresh);
    CheckBrowseMode();
    Position position = positionAt(m_current ? currentOrNeighbour(m_current->id) : m_rows->first(), Anchor::Keep);
    // Other programs may have added or removed rows at either end: the flags
    // say again whether a row lies before and after the current one.
    bool bof = true, eof = true;
    if (position.current) {
        const storage::RowId id = position.current->id;
        bof = position.active == 0 && m_rows->collect(Direction::Backward, id, 1).empty();
        eof = position.active + 1 == int(position.rows.size()) && m_rows->collect(Direction::Forward, id, 1).empty();
    }
    moveTo(std::move(position), bof, eof);
    notifyDataChanged();
    fire(AfterRefresh);
}

void TwwTable::BeginWrites()
{
    checkActive();
    checkCanModify();
    m_table->beginWrites();
}

void TwwTable::CommitWrites()
{
    checkActive();
    CheckBrowseMode();
    m_table->commitWrites();
}

void TwwTable::RollbackWrites()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    m_table->rollbackWrites();
    moveTo(positionAt(m_rows->first(), Anchor::Top), true, false);
    notifyDataChanged();
}

void TwwTable::CheckBrowseMode()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

// ---- bookmarks, row numbers, locate

TBookmark TwwTable::GetBookmark() const
{
    if (!Active() || m_state == dsInsert || !m_current)
        return TBookmark();
    return TBookmark(m_current->id);
}

std::optional<storage::RowId> TwwTable::CurrentRowId() const
{
    const TBookmark mark = GetBookmark();
    return mark.m_row;
}

bool TwwTable::GotoRowId(storage::RowId id)
{
    const TBookmark mark(id);
    if (!BookmarkValid(mark))
        return false;
    GotoBookmark(mark);
    return true;
}

bool TwwTable::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && !bookmark.isEmpty() && m_table->read(*bookmark.m_row, storage::Memos::Skip).has_value();
}

void TwwTable::GotoBookmark(const TBookmark& bookmark)
{
    checkActive();
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    fire(BeforeScroll);
    // A row deleted since fails with the engine's error.
    moveTo(positionAt(m_table->require(*bookmark.m_row, storage::Memos::Load), Anchor::Centre), false, false);
    notifyDataChanged();
    fire(AfterScroll);
}

std::int64_t TwwTable::RecordCount() const
{
    if (!Active())
        return -1;
    return m_rows->count();
}

std::int64_t TwwTable::RecNo() const
{
    if (!Active() || m_state == dsInsert || !m_current)
        return -1;
    return m_rows->numberOf(m_current->id);
}

void TwwTable::setRecNo(std::int64_t number)
{
    checkActive();
    CheckBrowseMode();
    if (number == RecNo())
        return;
    fire(BeforeScroll);
    std::optional<storage::Row> row = m_rows->rowAt(number);
    if (!row)
        return;
    moveTo(positionAt(std::move(row), Anchor::Centre), false, false);
    notifyDataChanged();
    fire(AfterScroll);
}

bool TwwTable::Locate(const QString& keyFields, const QStringList& keyValues, TLocateOptions options)
{
    checkActive();
    fire(BeforeScroll);
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> columns;
    for (const QString& name : names) {
        TField* field = FieldByName(name.trimmed());
        columns.push_back(field->m_column);
    }
    if (columns.empty() || qsizetype(columns.size()) != keyValues.size())
        throw error(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(keyFields));
    std::vector<std::string> values;
    for (const QString& value : keyValues)
        values.push_back(value.toStdString());
    storage::LocateOptions engineOptions;
    engineOptions.caseInsensitive = options.testFlag(loCaseInsensitive);
    engineOptions.partialKey = options.testFlag(loPartialKey);
    return goToFirstMatch(columns, values, engineOptions);
}

bool TwwTable::goToFirstMatch(const std::vector<int>& columns, const std::vector<std::string>& values,
                              storage::LocateOptions options)
{
    std::optional<storage::RowId> after;
    std::optional<storage::Row> found;
    for (;;) {
        after = m_table->locate(columns, values, options, after);
        if (!after)
            return false;
        found = readFull(*after);
        if (found && m_rows->accepts(*found))
            break;
    }
    moveTo(positionAt(std::move(found), Anchor::Centre), false, false);
    notifyDataChanged();
    fire(AfterScroll);
    return true;
}

// ---- index order

void TwwTable::setIndexName(const QString& name)
{
    if (!Active()) {
        m_indexName = name;
        return;
    }
    if (name.compare(m_indexName, Qt::CaseInsensitive) == 0 && name.isEmpty() == m_indexName.isEmpty()) {
        m_indexName = name;
        return;
    }
    CheckBrowseMode();
    const QString before = m_indexName;
    m_table->setOrder(name.toStdString());
    m_indexName = name;
    if (!m_current) {
        notifyDataChanged();
        return;
    }
    Position position;
    try {
        position = positionAt(currentOrNeighbour(m_current->id), Anchor::Centre);
    } catch (...) {
        // The rows around could not be read in the new order: the cursor
        // stays as it was, in the order it was read in.
        m_table->setOrder(before.toStdString());
        m_indexName = before;
        throw;
    }
    moveTo(std::move(position), false, false);
    notifyDataChanged();
}

std::vector<storage::IndexDef> TwwTable::IndexDefs() const
{
    return m_table ? m_table->schema().indexes : std::vector<storage::IndexDef>();
}

const storage::IndexDef* TwwTable::activeIndex() const
{
    if (!m_table || m_table->order().empty())
        return nullptr;
    for (const storage::IndexDef& index : m_table->schema().indexes)
        if (index.name == m_table->order())
            return &index;
    return nullptr;
}

std::vector<TField*> TwwTable::IndexFields() const
{
    std::vector<TField*> fields;
    if (const storage::IndexDef* index = activeIndex())
        for (const std::string& name : index->fields)
            if (TField* field = FindField(QString::fromStdString(name)))
                fields.push_back(field);
    return fields;
}

bool TwwTable::IndexCaseInsensitive() const
{
    const storage::IndexDef* index = activeIndex();
    return index && index->caseInsensitive;
}

std::optional<storage::Row> TwwTable::seekVisible(const QString& key) const
{
    return m_rows->shownFrom(m_table->seek(key.toStdString(), storage::Memos::Load), Direction::Forward);
}

bool TwwTable::FindNearest(const QString& key)
{
    checkActive();
    if (!activeIndex())
        throw error(QStringLiteral("No index is active"));
    CheckBrowseMode();
    fire(BeforeScroll);
    std::optional<storage::Row> row = seekVisible(key);
    const bool past = !row;
    if (past)
        row = m_rows->last();
    if (!row)
        return false;
    moveTo(positionAt(std::move(row), Anchor::Centre), false, past);
    notifyDataChanged();
    fire(AfterScroll);
    return true;
}

bool TwwTable::FindKey(const QString& key)
{
    checkActive();
    if (!activeIndex())
        throw error(QStringLiteral("No index is active"));
    fire(BeforeScroll);
    CheckBrowseMode();
    const std::vector<TField*> keys = IndexFields();
    // Equal keys stand together in the index: the seek lands on the first
    // of them, if there is one.
    std::optional<storage::Row> row = seekVisible(key);
    if (!row || keys.empty())
        return false;
    const storage::Value& value = row->values[std::size_t(keys.front()->m_column)];
    if (!indexCollation()->equal(value.value_or(std::string()), key.toStdString()))
        return false;
    moveTo(positionAt(std::move(row), Anchor::Centre), false, false);
    notifyDataChanged();
    fire(AfterScroll);
    return true;
}

bool TwwTable::FindPrefix(const QString& prefix)
{
    checkActive();
    const storage::IndexDef* index = activeIndex();
    if (!index)
        throw error(QStringLiteral("No index is active"));
    fire(BeforeScroll);
    CheckBrowseMode();
    const std::vector<TField*> keys = IndexFields();
    if (keys.empty())
        return false;
    // The keys that begin with the prefix at the index's strength need not
    // stand together ("agua", "água", "aguardente", "águas"): the engine
    // finds the first of them in the index's order.
    storage::LocateOptions options;
    options.caseInsensitive = index->caseInsensitive;
    options.partialKey = true;
    return goToFirstMatch({keys.front()->m_column}, {prefix.toStdString()}, options);
}

std::shared_ptr<const storage::Collation> TwwTable::indexCollation() const
{
    const storage::IndexDef* index = activeIndex();
    if (!index)
        return nullptr;
    return collation(index->caseInsensitive ? storage::Collation::Strength::Secondary
                                            : storage::Collation::Strength::Tertiary);
}

std::shared_ptr<const storage::Collation> TwwTable::collation(storage::Collation::Strength strength) const
{
    checkActive();
    std::shared_ptr<const storage::Collation>& made = m_collations[std::size_t(strength)];
    if (!made)
        made = std::make_shared<const storage::Collation>(m_table->schema().collation, strength);
    return made;
}

bool TwwTable::ScanForward(TField* field, const std::function<ScanResult(const QByteArray& value)>& test)
{
    checkActive();
    if (m_state != dsBrowse)
        throw error(QStringLiteral("Cannot search while a record is being edited"));
    if (!m_current || !field || field->m_column < 0)
        return false;
    const std::size_t column = std::size_t(field->m_column);
    const bool memo = field->DataType() == storage::FieldType::Memo;
    const storage::Memos memos = memo ? storage::Memos::Load : m_rows->testMemos();
    storage::RowId from = m_current->id;
    for (;;) {
        const std::vector<storage::Row> rows = m_table->after(from, TRowChooser::TestedChunk, memos);
        for (const storage::Row& row : rows) {
            if (!m_rows->accepts(row))
                continue;
            const storage::Value& value = row.values[column];
            const QByteArray bytes = value ? QByteArray(value->data(), qsizetype(value->size())) : QByteArray();
            switch (test(bytes)) {
            case ScanResult::Skip: continue;
            case ScanResult::Stop: return false;
            case ScanResult::Match: {
                std::optional<storage::Row> found = readFull(row.id);
                if (!found)
                    continue;  // gone meanwhile
                moveTo(positionAt(std::move(found), Anchor::Centre), false, false);
                notifyDataChanged();
                return true;
            }
            }
        }
        if (int(rows.size()) < TRowChooser::TestedChunk)
            return false;
        from = rows.back().id;
    }
}

// ---- fields

TField* TwwTable::FindField(const QString& name) const
{
    for (TField* field : m_fields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

TField* TwwTable::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        throw error(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

void TwwTable::addField(TField* field)
{
    checkInactive();
    m_fields.push_back(field);
}

// Fields join and leave only while the table is closed (or goes), so the
// controls lay out again at the next opening rather than here.
void TwwTable::removeField(TField* field) { std::erase(m_fields, field); }

int TwwTable::fieldIndex(const TField* field) const
{
    const auto at = std::find(m_fields.begin(), m_fields.end(), field);
    return at == m_fields.end() ? -1 : int(at - m_fields.begin());
}

void TwwTable::moveField(TField* field, int index)
{
    const int from = fieldIndex(field);
    const int to = std::clamp(index, 0, FieldCount() - 1);
    if (from < 0 || from == to)
        return;
    m_fields.erase(m_fields.begin() + from);
    m_fields.insert(m_fields.begin() + to, field);
    notifyLayoutChanged();
}

void TwwTable::changeFieldLayout(const std::function<void()>& change)
{
    ++m_layoutHeld;
    try {
        change();
    } catch (...) {
        --m_layoutHeld;
        if (m_layoutHeld == 0 && std::exchange(m_layoutPending, false))
            notifyLayoutChanged();
        throw;
    }
    --m_layoutHeld;
    if (m_layoutHeld == 0 && std::exchange(m_layoutPending, false))
        notifyLayoutChanged();
}

const storage::Value& TwwTable::valueAt(int column) const
{
    static const storage::Value none;
    const std::size_t c = std::size_t(column);
    if (m_filterRow)
        return c < m_filterRow->values.size() ? m_filterRow->values[c] : none;
    if (m_state == dsEdit || m_state == dsInsert)
        return c < m_edit.size() ? m_edit[c] : none;
    if (m_current && c < m_current->values.size())
        return m_current->values[c];
    return none;
}

void TwwTable::setValueAt(TField* field, storage::Value value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        throw error(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    m_edit[std::size_t(field->m_column)] = std::move(value);
    if (!m_buffer.empty())
        m_buffer[std::size_t(m_activeRecord)].values = m_edit;
    m_modified = true;
    notifyFieldChanged(field);
}

void TwwTable::focusField(TField* field)
{
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source && source->notifyFocus(field))
            return;
}

// ---- rows through the filter

bool TwwTable::filterActive() const { return m_filtered && (m_onFilterRecord || m_view); }

void TwwTable::chooseRows()
{
    if (!m_table) {
        m_rows.reset();
        return;
    }
    if (!filterActive()) {
        m_rows = std::make_unique<TAllRows>(*m_table);
        return;
    }
    TRowChooser::RowTest recordFilter;
    if (m_onFilterRecord)
        recordFilter = [this](const storage::Row& row) { return filterAccepts(row); };
    if (m_view)
        m_rows = std::make_unique<TKeptRows>(*m_table, *m_view, std::move(recordFilter));
    else
        m_rows = std::make_unique<TRecordFilterRows>(*m_table, std::move(recordFilter));
}

bool TwwTable::filterAccepts(const storage::Row& row) const
{
    if (!m_onFilterRecord)
        return true;
    struct Restore {
        const storage::Row*& slot;
        const storage::Row* saved;
        ~Restore() { slot = saved; }
    } restore{m_filterRow, m_filterRow};
    m_filterRow = &row;
    bool accept = true;
    m_onFilterRecord(const_cast<TwwTable*>(this), accept);
    return accept;
}

std::optional<storage::Row> TwwTable::readFull(storage::RowId id) const
{
    return m_table->read(id, storage::Memos::Load);
}

std::optional<storage::Row> TwwTable::currentOrNeighbour(storage::RowId id) const
{
    if (std::optional<storage::Row> row = readFull(id))
        return row;
    std::vector<storage::Row> next = m_rows->collect(Direction::Forward, id, 1);
    if (next.empty())
        next = m_rows->collect(Direction::Backward, id, 1);
    return next.empty() ? std::nullopt : readFull(next.front().id);
}

TwwTable::Position TwwTable::positionAt(std::optional<storage::Row> row, Anchor anchor, int moved) const
{
    Position position;
    position.current = std::move(row);
    if (!position.current)
        return position;
    const int n = m_bufferCount;
    int wantBefore = 0;
    switch (anchor) {
    case Anchor::Top: wantBefore = 0; break;
    case Anchor::Bottom: wantBefore = n - 1; break;
    case Anchor::Centre: wantBefore = (n - 1) / 2; break;
    case Anchor::Keep: wantBefore = std::clamp(m_activeRecord + moved, 0, n - 1); break;
    }
    const storage::RowId id = position.current->id;
    std::vector<storage::Row> before = m_rows->collect(Direction::Backward, id, std::size_t(wantBefore));
    std::vector<storage::Row> after = m_rows->collect(Direction::Forward, id, std::size_t(n - 1) - before.size());
    // Near the end of the table the window fills up with rows before.
    const std::size_t missing = std::size_t(n - 1) - before.size() - after.size();
    if (missing > 0 && int(before.size()) == wantBefore) {
        const storage::RowId from = before.empty() ? id : before.back().id;
        std::vector<storage::Row> more = m_rows->collect(Direction::Backward, from, missing);
        before.insert(before.end(), more.begin(), more.end());
    }
    position.rows.assign(before.rbegin(), before.rend());
    position.active = int(position.rows.size());
    position.rows.push_back(*position.current);
    position.rows.insert(position.rows.end(), after.begin(), after.end());
    return position;
}

void TwwTable::moveTo(Position position, bool bof, bool eof)
{
    m_current = std::move(position.current);
    m_buffer = std::move(position.rows);
    m_activeRecord = position.active;
    m_bof = bof || !m_current;
    m_eof = eof || !m_current;
}

// ---- notifications to the controls

void TwwTable::addDataSource(TwwDataSource* source) { m_dataSources.emplace_back(source); }

void TwwTable::removeDataSource(TwwDataSource* source)
{
    std::erase_if(m_dataSources, [source](const QPointer<TwwDataSource>& s) { return !s || s == source; });
}

void TwwTable::notifyStateChanged()
{
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source)
            source->notifyStateChanged();
}

void TwwTable::notifyDataChanged()
{
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source)
            source->notifyDataChanged();
}

void TwwTable::notifyFieldChanged(TField* field)
{
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source)
            source->notifyFieldChanged(field);
}

void TwwTable::notifyLayoutChanged()
{
    if (m_layoutHeld > 0) {
        m_layoutPending = true;
        return;
    }
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source)
            source->notifyLayoutChanged();
}

void TwwTable::notifyUpdateData()
{
    for (const QPointer<TwwDataSource>& source : std::vector(m_dataSources))
        if (source)
            source->notifyUpdateData();
}

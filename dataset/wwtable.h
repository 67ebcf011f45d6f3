#pragma once
// The table component: one table of the storage engine with a record cursor
// over it. The cursor holds the current row (with its memos) and, for controls
// that show several rows, a window of BufferCount rows around it, read through
// the engine without their memos; it never loads the whole table.
//
// Every operation fires its notifications in one fixed order (the table of
// steps below is the contract the controls rely on). "Leave edits" stores a
// changed row, or drops a new row nobody typed into, before the cursor moves.
//
//   Open         before-open; engine open; bind fields; browse; data-changed;
//                after-open; after-scroll unless empty
//   Close        before-close; pending change dropped; inactive; after-close
//   First/Last   leave edits; before-scroll; go; data-changed; after-scroll
//   MoveBy(n)    leave edits; before-scroll; stop when n is 0 or the end flag
//                of that direction is set; move; data-changed; after-scroll
//   Insert       leave edits; refuse read-only; before-insert; before-scroll;
//   Append       blank row; insert state; new-record; data-changed;
//                after-insert; after-scroll
//   Edit         (browse only; an empty table inserts) leave edits; refuse
//                read-only; before-edit; read and lock; edit state; after-edit
//   Post         controls write; before-post; pictures; required fields; store;
//                browse; data-changed; after-post
//   Cancel       before-cancel; [insert: before-scroll]; drop; browse;
//                data-changed; after-cancel; [insert: after-scroll]
//   Delete       (insert: Cancel) refuse empty, read-only; lock the row;
//                before-delete; before-scroll; delete; browse; data-changed;
//                after-delete; after-scroll
//   Refresh      before-refresh; leave edits; re-read; the end flags set
//                again from the rows now before and after the current one;
//                data-changed; after-refresh (no after-scroll)
//   GotoBookmark leave edits; before-scroll; go; data-changed; after-scroll
//   setRecNo     leave edits; stop at the current number; before-scroll; go;
//                when found data-changed and after-scroll
//   Locate       before-scroll; leave edits; search; when found data-changed
//                and after-scroll
//
// A table that tells other programs' writes as they come (one on a server)
// is followed by itself: a moment after another program committed a write,
// the cursor refreshes as Refresh does, with its notifications, keeping the
// current row (or its neighbour when the row went). Only in browse state:
// a row being edited or inserted is never moved under the person typing,
// and the writes told meanwhile are followed once it is posted or
// cancelled (and whenever CanFollowChanges says so). The table's own
// writes are not told.
//
// A failed operation leaves the cursor as it was, except that a move whose
// leave-edits step failed stays in edit or insert state, and that a post or
// delete whose row was stored or deleted before reading the rows around it
// failed ends in browse state (on the stored row), so that it is never done
// twice. Every operation reads what it needs before it changes the cursor.
// Errors that belong to the table carry its object name: "TabMemoria: Cannot
// modify a read-only dataset"; the engine's errors (a row another program
// deleted or locks) are its own, with its context lines.

#include "dataset/bookmark.h"
#include "dataset/datasetstate.h"
#include "dataset/filterview.h"
#include "platform/storage/common/collation.h"
#include "platform/storage/common/picture.h"
#include "platform/storage/common/storage.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TChangeWatch;
class TField;
class TRowChooser;
class TwwDataSource;

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

class TwwTable : public QObject {
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TwwTable* DataSet)>;
    using TFilterRecordEvent = std::function<void(TwwTable* DataSet, bool& Accept)>;

    explicit TwwTable(QObject* parent = nullptr);
    // Closes without firing before-close and after-close.
    ~TwwTable() override;

    // Settings; they take effect at the next opening.
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    QString TableName() const { return m_tableName; }
    void setTableName(const QString& name);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // The engine opens tables shared only; an exclusive opening is refused.
    bool Exclusive() const { return m_exclusive; }
    void setExclusive(bool exclusive);
    // Key searches on SQL servers and for lookup fields; this engine has
    // neither, so they are kept only as settings.
    bool SyncSQLByRange() const { return m_syncSQLByRange; }
    void setSyncSQLByRange(bool value) { m_syncSQLByRange = value; }
    bool NarrowSearch() const { return m_narrowSearch; }
    void setNarrowSearch(bool value) { m_narrowSearch = value; }
    // Whether each post checks field values against picture masks.
    bool ValidateWithMask() const { return m_validateWithMask; }
    void setValidateWithMask(bool value) { m_validateWithMask = value; }
    // The program's own masks, "FieldName<TAB>mask" per entry; they take the
    // place of a picture the table file stores for the same field. A blank
    // value is left to the required-field check.
    QStringList PictureMasks() const { return m_pictureMasks; }
    void setPictureMasks(const QStringList& masks);

    // Notifications; the before- handlers may raise to stop the operation.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord;
    // Asked when the engine refuses to open a protected table for want of a
    // password (InsufficientRights): true when passwords were given and the
    // opening should try again; false, or no handler, fails the opening with
    // the engine's error.
    std::function<bool()> OnPassword;
    // Asked before the cursor follows other programs' writes by itself
    // (above): false holds them back for now, as a row being edited does,
    // for a window that must not see its current row change under a
    // dialog it opened over it (a text being edited in the editor, a
    // deletion being confirmed). No handler: followed in browse state.
    std::function<bool()> CanFollowChanges;

    // A record filter hides the rows it refuses from every move while Filtered
    // is set. While it runs, the fields read the row it is asked about.
    TFilterRecordEvent OnFilterRecord() const { return m_onFilterRecord; }
    void setOnFilterRecord(TFilterRecordEvent filter);
    // A condition on a row's values alone that the cursor tests once per
    // change of the table and keeps the answers of, instead of asking the
    // record filter about every row it passes over: while Filtered, a row
    // failing it is hidden without reaching OnFilterRecord, which still
    // decides on every row that meets it. `memos` says whether the condition
    // and the record filter look at memos. An empty condition drops it.
    void setFilterCondition(TFilterView::Condition condition, storage::Memos memos = storage::Memos::Load);
    bool Filtered() const { return m_filtered; }
    // Changing it on an open table leaves edits and goes to the first row.
    void setFiltered(bool filtered);
    // Row numbers and the row count place a row only while no filter is set.
    bool IsSequenced() const { return !filterActive(); }

    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    void Open();
    void Close();

    TDataSetState State() const { return m_state; }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool Modified() const { return m_modified; }
    bool IsEmpty() const;
    // False for a table the engine opened read-only.
    bool CanModify() const;

    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Leave edits: store a changed row, drop an untouched one.
    void CheckBrowseMode();
    // Every post and delete from BeginWrites() to CommitWrites() lands in
    // one transaction of the engine: all of them, or none after
    // RollbackWrites() or when the table closes first. A post refused on
    // the way (a check, the engine) leaves nothing of its row and the rest
    // goes on. RollbackWrites() drops a pending change too and reads the
    // table again from its first row (data-changed, no after-scroll).
    void BeginWrites();
    void CommitWrites();
    void RollbackWrites();
    // The controls write their values into the fields (edit or insert state).
    void UpdateRecord();

    TBookmark GetBookmark() const;
    // The engine's id of the current row, which stays with the row for its
    // life (what a record kept elsewhere about a row names it by); nullopt
    // while closed, empty or inserting.
    std::optional<storage::RowId> CurrentRowId() const;
    // Goes to the row with that id, as GotoBookmark does; false, without
    // moving, when the row is gone or the table is closed.
    bool GotoRowId(storage::RowId id);
    void FreeBookmark(TBookmark& bookmark) const { bookmark = TBookmark(); }
    // Whether the marked row still exists.
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark);

    // Rows as the engine counts them (counted through the filter when one is
    // set); -1 while closed.
    std::int64_t RecordCount() const;
    // The current row's number from 1; -1 while closed, empty or inserting.
    std::int64_t RecNo() const;
    void setRecNo(std::int64_t number);

    // The index whose order every move, the row window, row numbers and
    // Locate follow (ties in stored order); empty for stored order. Set on a
    // closed table it applies at each opening; on an open one it leaves edits
    // and keeps the current row, the rows around it read again in the new
    // order (data-changed, no after-scroll). A name the table has no index of
    // fails, and the order stays.
    QString IndexName() const { return m_indexName; }
    void setIndexName(const QString& name);
    // The table's index definitions; empty while closed.
    std::vector<storage::IndexDef> IndexDefs() const;
    // The fields of the active index, in its order; empty without one.
    std::vector<TField*> IndexFields() const;
    // Whether the active index ignores letter case (false without one).
    bool IndexCaseInsensitive() const;
    // With an active index: goes to the first row whose key is at or after
    // `key`, by the index's case rule, or to the last row when every key sorts
    // before it (a move: leave edits, before-scroll, data-changed,
    // after-scroll). False, without moving, on an empty table.
    bool FindNearest(const QString& key);
    // With an active index: goes to the first row whose key equals `key` by
    // the index's collation; when there is none the cursor stays and false
    // is returned (before-scroll and leave edits have run).
    bool FindKey(const QString& key);
    // With an active index: goes to the first row, in the index's order,
    // whose first key field begins with `prefix` at the index's strength
    // ("águ" begins "Água viva" in a case-insensitive index), found by the
    // index, not a scan; when no key begins with it the cursor stays and
    // false is returned (before-scroll and leave edits have run).
    bool FindPrefix(const QString& prefix);
    // The table's collation (its recorded locale) at the active index's
    // strength: what orders and compares its keys; nullptr without an index.
    std::shared_ptr<const storage::Collation> indexCollation() const;
    // The table's collation at any strength, for comparisons by the table's
    // order that the program makes itself (a filter's ranges). Open only.
    std::shared_ptr<const storage::Collation> collation(storage::Collation::Strength strength) const;

    // A search that reads ahead without moving: the rows after the current
    // one, in the cursor's order and within the filter, each row's value of
    // `field` (its stored bytes, memos included) handed to `test`. On Match
    // the cursor goes to that row, centred, with data-changed but no
    // after-scroll, and true is returned; on Stop, or at the end of the
    // table, the cursor stays and false is returned. Browse state only.
    enum class ScanResult { Skip, Match, Stop };
    bool ScanForward(TField* field, const std::function<ScanResult(const QByteArray& value)>& test);

    // Fields separated by ';', one value per field.
    bool Locate(const QString& keyFields, const QStringList& keyValues, TLocateOptions options = {});

    const std::vector<TField*>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField* FindField(const QString& name) const;  // case-insensitive; nullptr
    TField* FieldByName(const QString& name) const;  // "Field '%s' not found"
    // The column of a table of `schema` that each field stands for, in field
    // order, as Open binds them; raises Open's error for a field the schema
    // lacks or has with another type.
    std::vector<int> FieldColumns(const storage::TableSchema& schema) const;
    // Runs `change` with the layout notification held back, then tells the
    // controls once when the field list's layout changed meanwhile, so that a
    // control rearranging many fields is not rebuilt at each step.
    void changeFieldLayout(const std::function<void()>& change);

    // The window of rows for controls that show several; the current row is
    // ActiveRecord within it. In insert state the new row is part of it.
    int BufferCount() const { return m_bufferCount; }
    void setBufferCount(int count);
    const std::vector<storage::Row>& BufferRows() const { return m_buffer; }
    int ActiveRecord() const { return m_activeRecord; }

    // "%s: %s" with this object's name.
    Exception error(const QString& message) const;

protected:
    // The engine's table behind the cursor, opened at each Open: through the
    // engine's alias or directory DatabaseName.
    virtual std::unique_ptr<storage::Table> openEngineTable(storage::OpenMode mode);

private:
    // Read-write, or read-only when the engine says the table can only be read.
    std::unique_ptr<storage::Table> openReadWriteOrReadOnly();

private:
    friend class TField;
    friend class TwwDataSource;

    enum class Anchor { Top, Bottom, Centre, Keep };
    // Where the cursor stands: the current row and the window of rows around it.
    struct Position {
        std::optional<storage::Row> current;
        std::vector<storage::Row> rows;
        int active = 0;
    };

    void checkActive() const;
    void checkCanModify() const;
    void checkInactive() const;
    void fire(const TDataSetNotifyEvent& event);
    void setState(TDataSetState state);
    void bindFields();
    void unbindFields();
    void closeCursor();
    // Follows other programs' writes (a refresh) when in browse state and
    // CanFollowChanges allows; false, leaving them for later, otherwise.
    bool followChanges();
    void beginInsert(bool append);
    void focusField(TField* field);
    void checkPictureMasks();
    void checkRequiredFields();

    bool filterActive() const;
    // Makes the chooser of visible rows that the open table, the filters
    // and Filtered call for; none while closed. Run at every change of them.
    void chooseRows();
    // The record filter's verdict, with the fields reading `row`.
    bool filterAccepts(const storage::Row& row) const;
    // The current row read again; a row gone meanwhile gives way to the next
    // visible row, or the previous one at the end.
    std::optional<storage::Row> currentOrNeighbour(storage::RowId id) const;
    std::optional<storage::Row> readFull(storage::RowId id) const;
    // The first visible row at or after `key` in the index's order.
    std::optional<storage::Row> seekVisible(const QString& key) const;
    // Goes to the first row, in the table's order and within its filter,
    // that the engine's locate finds (data-changed, after-scroll); false,
    // without moving, when there is none.
    bool goToFirstMatch(const std::vector<int>& columns, const std::vector<std::string>& values,
                        storage::LocateOptions options);
    const storage::IndexDef* activeIndex() const;
    // The window around `row` (reads rows, changes nothing). Keep holds the
    // current row's line in the window, moved by `moved` lines.
    Position positionAt(std::optional<storage::Row> row, Anchor anchor, int moved = 0) const;
    // Makes `position` the cursor's (reads nothing). Without a row both end
    // flags are set.
    void moveTo(Position position, bool bof, bool eof);

    // Field access for TField.
    const storage::Value& valueAt(int column) const;
    void setValueAt(TField* field, storage::Value value);
    void addField(TField* field);
    void removeField(TField* field);
    int fieldIndex(const TField* field) const;
    void moveField(TField* field, int index);

    void addDataSource(TwwDataSource* source);
    void removeDataSource(TwwDataSource* source);
    void notifyStateChanged();
    void notifyDataChanged();
    void notifyFieldChanged(TField* field);
    void notifyUpdateData();
    void notifyLayoutChanged();

    QString m_databaseName;
    QString m_tableName;
    bool m_readOnly = false;
    bool m_exclusive = false;
    bool m_syncSQLByRange = false;
    bool m_narrowSearch = false;
    bool m_validateWithMask = false;
    QStringList m_pictureMasks;
    // The picture of each field (by position in m_fields), compiled the first
    // time a post needs them; dropped at close and when the masks change.
    std::optional<std::vector<std::optional<storage::Picture>>> m_pictures;
    // The table's collation at each strength, made when first asked for;
    // dropped at close.
    mutable std::array<std::shared_ptr<const storage::Collation>, 4> m_collations;
    TFilterRecordEvent m_onFilterRecord;
    std::unique_ptr<TFilterView> m_view;
    bool m_filtered = false;
    QString m_indexName;

    std::unique_ptr<storage::Table> m_table;
    // Reads m_table and m_view: made after them and dropped before them.
    std::unique_ptr<TRowChooser> m_rows;
    // Other programs' writes to m_table, followed; dropped before it.
    std::unique_ptr<TChangeWatch> m_changes;
    TDataSetState m_state = dsInactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    std::optional<storage::Row> m_current;     // nullopt: no row (empty table)
    std::vector<storage::Value> m_edit;        // the values being changed
    std::optional<storage::RowId> m_insertBefore;  // insert state; nullopt appends
    bool m_appending = false;
    mutable const storage::Row* m_filterRow = nullptr;  // while a filter runs

    int m_bufferCount = 1;
    std::vector<storage::Row> m_buffer;
    int m_activeRecord = 0;

    std::vector<TField*> m_fields;
    int m_layoutHeld = 0;          // inside changeFieldLayout
    bool m_layoutPending = false;  // a layout change waits for its end
    bool m_dynamicFields = false;
    std::vector<QPointer<TwwDataSource>> m_dataSources;
};

/*
 * Wraps an engine table so a test can make its reads fail at a chosen moment, while every call
 * still reaches the wrapped table unchanged. Each read method first calls reading() through the
 * comma operator. reading() counts a read budget down and throws a storage::EngineError with code
 * FileError once the budget reaches zero. The write methods call wrote() only after the wrapped
 * write has returned, and wrote() arms that failure when failAfterNextWrite() was asked for.
 * TableWithFaults wraps whatever its base class opens and keeps a pointer to the wrapper, so a
 * test can reach faults() after Open and arm it there.
 */
#pragma once
// A table of the engine whose reads fail on demand, as a disk error or a
// damaged page would make them fail, and a table component that opens its
// tables through it. The writes go through untouched.
#include "dataset/wwtable.h"
#include "platform/storage/common/storage.h"

#include <memory>

class FaultyTable : public storage::Table {
public:
    explicit FaultyTable(std::unique_ptr<storage::Table> table) : m_table(std::move(table)) {}

    // Reads succeed `reads` more times, then every read fails until stop().
    void failAfter(int reads) { m_readsLeft = reads; }
    // The first write from now on makes every read after it fail.
    void failAfterNextWrite() { m_afterWrite = true; }
    // Turns failing off: a negative budget lets every read through, and clearing the flag keeps a
    // later write from arming it again.
    void stop()
    {
        m_readsLeft = -1;
        m_afterWrite = false;
    }
    // The text every thrown error carries, public so a test can match the message it expects to
    // see.
    static constexpr const char* kMessage = "Disk I/O error while reading the table";

    const std::string& name() const override { return m_table->name(); }
    std::vector<std::string> place() const override { return m_table->place(); }
    bool readOnly() const override { return m_table->readOnly(); }
    const storage::TableSchema& schema() const override { return m_table->schema(); }
    // The left operand runs first, so when reading() throws, the wrapped table is never asked;
    // rowCount counts as one read.
    std::int64_t rowCount() const override { return reading(), m_table->rowCount(); }
    std::vector<storage::Row> readRows(const std::vector<storage::RowId>& ids, storage::Memos memos) const override
    {
        return reading(), m_table->readRows(ids, memos);
    }
    // Version, name, schema and order queries, setOrder, locks and transaction calls pass straight
    // through and never spend the budget or throw.
    std::uint64_t dataVersion() const override { return m_table->dataVersion(); }
    std::optional<storage::Row> first(storage::Memos memos) const override { return reading(), m_table->first(memos); }
    std::optional<storage::Row> last(storage::Memos memos) const override { return reading(), m_table->last(memos); }
    std::optional<storage::Row> read(storage::RowId id, storage::Memos memos) const override
    {
        return reading(), m_table->read(id, memos);
    }
    storage::Row require(storage::RowId id, storage::Memos memos) const override
    {
        return reading(), m_table->require(id, memos);
    }
    std::vector<storage::Row> after(storage::RowId id, int count, storage::Memos memos) const override
    {
        return reading(), m_table->after(id, count, memos);
    }
    std::vector<storage::Row> before(storage::RowId id, int count, storage::Memos memos) const override
    {
        return reading(), m_table->before(id, count, memos);
    }
    std::optional<storage::Row> skip(storage::RowId id, std::int64_t n, std::int64_t* moved,
                                     storage::Memos memos) const override
    {
        return reading(), m_table->skip(id, n, moved, memos);
    }
    std::optional<std::int64_t> valueSize(storage::RowId id, int field) const override
    {
        return reading(), m_table->valueSize(id, field);
    }
    std::vector<std::optional<std::int64_t>> valueSizes(const std::vector<storage::RowId>& ids,
                                                        int field) const override
    {
        return reading(), m_table->valueSizes(ids, field);
    }
    std::int64_t rowNumber(storage::RowId id) const override { return reading(), m_table->rowNumber(id); }
    std::optional<storage::Row> rowAt(std::int64_t number, storage::Memos memos) const override
    {
        return reading(), m_table->rowAt(number, memos);
    }
    std::optional<storage::RowId> locate(const std::vector<int>& fields, const std::vector<std::string>& values,
                                         storage::LocateOptions options,
                                         std::optional<storage::RowId> after) const override
    {
        return reading(), m_table->locate(fields, values, options, after);
    }
    void setOrder(const std::string& indexName) override { m_table->setOrder(indexName); }
    const std::string& order() const override { return m_table->order(); }
    std::optional<storage::Row> seek(const std::string& key, storage::Memos memos) const override
    {
        return reading(), m_table->seek(key, memos);
    }
    storage::RowId insert(std::optional<storage::RowId> before, const std::vector<storage::Value>& values) override
    {
        // The wrapped write runs before wrote(), so a write that throws arms nothing; the writes
        // themselves never fail here.
        const storage::RowId id = m_table->insert(before, values);
        wrote();
        return id;
    }
    void update(storage::RowId id, const std::vector<storage::Value>& values) override
    {
        m_table->update(id, values);
        wrote();
    }
    void remove(storage::RowId id) override
    {
        m_table->remove(id);
        wrote();
    }
    void lock(storage::RowId id) override { m_table->lock(id); }
    void unlock(storage::RowId id) override { m_table->unlock(id); }
    void beginWrites() override { m_table->beginWrites(); }
    void commitWrites() override { m_table->commitWrites(); }
    void rollbackWrites() override { m_table->rollbackWrites(); }
    int watchChanges() override { return m_table->watchChanges(); }
    bool takeChanges() override { return m_table->takeChanges(); }

private:
    // A budget below zero means off. With failAfter(2), the first read takes it to 1, the second
    // to 0, and the third throws; the budget stays at zero, so every read after that throws too.
    void reading() const
    {
        if (m_readsLeft < 0)
            return;
        if (m_readsLeft == 0)
            throw storage::EngineError(storage::code::FileError, kMessage);
        --m_readsLeft;
    }
    // Drops the budget to zero so the next read throws; the flag stays set, so a write after a
    // later failAfter() sets the budget back to zero until stop() is called.
    void wrote()
    {
        if (m_afterWrite)
            m_readsLeft = 0;
    }

    std::unique_ptr<storage::Table> m_table;
    // Mutable because the read methods are const yet count it down.
    mutable int m_readsLeft = -1;
    bool m_afterWrite = false;
};

class TableWithFaults : public TwwTable {
public:
    using TwwTable::TwwTable;
    // Null until the first open, then replaced at each open by the wrapper of the table just
    // opened; the wrapper is not owned through this pointer.
    FaultyTable* faults() const { return m_faults; }

protected:
    std::unique_ptr<storage::Table> openEngineTable(storage::OpenMode mode) override
    {
        auto table = std::make_unique<FaultyTable>(TwwTable::openEngineTable(mode));
        m_faults = table.get();
        return table;
    }

private:
    FaultyTable* m_faults = nullptr;
};

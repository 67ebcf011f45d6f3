#pragma once
// A record dialog for the tests: it counts its showings and remembers how the
// navigator bound it and what window it was shown over. ScopedStandIns
// enters it under the names of real dialog classes for the life of the
// object and then puts back whatever those names held.
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/navigator/wwdialogregistry.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class StandInDialog : public TwwCustomDialog {
    Q_OBJECT
public:
    explicit StandInDialog(QObject* owner) : TwwCustomDialog(owner) {}
    bool Execute(QWidget* over) override
    {
        ++executions;
        modalOver = over;
        return true;
    }
    TwwTable* GetPrimaryDataSet() const override
    {
        if (searchTable)
            return searchTable;
        return dataSource ? dataSource->DataSet() : nullptr;
    }
    void setDataSource(TwwDataSource* source) override { dataSource = source; }
    void setSearchTable(TwwTable* table) override { searchTable = table; }

    int executions = 0;
    QPointer<QWidget> modalOver;
    TwwDataSource* dataSource = nullptr;
    TwwTable* searchTable = nullptr;
};

class ScopedStandIns {
public:
    // The dialogs of `styles` become stand-ins; those of `absent` are taken
    // out of the registry, as a dialog the program does not have.
    explicit ScopedStandIns(std::initializer_list<TwwNavButtonStyle> styles,
                            std::initializer_list<TwwNavButtonStyle> absent = {})
    {
        for (TwwNavButtonStyle style : styles) {
            keep(style);
            TwwDialogRegistry::registerClass(wwDialogClassName(style), &StandInDialog::staticMetaObject,
                                             [](QObject* owner) { return new StandInDialog(owner); });
        }
        for (TwwNavButtonStyle style : absent) {
            keep(style);
            TwwDialogRegistry::unregisterClass(wwDialogClassName(style));
        }
    }
    ~ScopedStandIns()
    {
        for (const auto& [name, before] : m_before) {
            if (before)
                TwwDialogRegistry::registerClass(name, before->metaObject, before->create);
            else
                TwwDialogRegistry::unregisterClass(name);
        }
    }
    ScopedStandIns(const ScopedStandIns&) = delete;
    ScopedStandIns& operator=(const ScopedStandIns&) = delete;

private:
    void keep(TwwNavButtonStyle style)
    {
        const TwwDialogRegistry::Entry* before = TwwDialogRegistry::forStyle(style);
        m_before[wwDialogClassName(style)] = before ? std::optional(*before) : std::nullopt;
    }

    std::map<QString, std::optional<TwwDialogRegistry::Entry>> m_before;
};

// TextsTable::makeTabMemoria: the register window's table, opened as the
// program opens its library; and TextsTable::practiceRecord, the person's
// practice with a table's texts. It lives apart from the rest of TextsTable, in
// the program's own library with the windows, because a conversion tells the
// person what it did and a protected library asks for its password; the
// table's schema and fields stay free of widgets for the administrator tool.
#include "library/textstable.h"

#include "dataset/wwtable.h"
#include "library/paradoxconversion.h"
#include "library/passworddialog.h"
#include "library/textsinstaller.h"
#include "review/cardreview.h"
#include "study/practicerecord.h"

#include <QApplication>
#include <QWidget>

TwwTable* TextsTable::makeTabMemoria(QObject* owner)
{
    const QString database = QStringLiteral("Tessalind");
    const QString tableName = QStringLiteral("Memorizar.DB");
    // A library brought from the old program in the Paradox format is
    // converted first, so that the installer does not take its place.
    ParadoxConversion::convertIfParadox(database, tableName);
    TextsInstaller::installIfMissing(database, tableName);
    TwwTable* table = make(owner, QStringLiteral("TabMemoria"), database, tableName);
    // A protected library asks for its password; what is given stays known
    // to the engine for the run.
    table->OnPassword = [] { return TPasswordDialog::Ask(); };
    // Another program's changes to a library on a server show as they come,
    // but never under a window opened over the owner's: the editor's text
    // goes back into the row it was opened on, and a deletion being
    // confirmed deletes the row the person saw.
    if (auto* window = qobject_cast<QWidget*>(owner)) {
        table->CanFollowChanges = [window] {
            const QWidget* modal = QApplication::activeModalWidget();
            return !modal || modal == window->window();
        };
    }
    return table;
}

std::unique_ptr<PracticeRecord> TextsTable::practiceRecord(const TwwTable& table)
{
    auto record = std::make_unique<PracticeRecord>(table.DatabaseName().toStdString(), table.TableName().toStdString());
    record->onPassword = [] { return TPasswordDialog::Ask(); };
    return record;
}

std::unique_ptr<SessionReview> TextsTable::sessionReview(const TwwTable& table)
{
    return std::make_unique<CardReview>(practiceRecord(table));
}

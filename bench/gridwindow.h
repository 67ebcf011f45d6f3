#pragma once
// The register window's grid over one table, shown off screen, for the
// benchmarks that scroll it: its five columns, its size, and key presses
// each followed by a repaint.
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/grid/wwdbgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>

struct GridWindow {
    GridWindow(const std::string& directory, const std::string& tableName)
    {
        table = TextsTable::make(&window, QStringLiteral("TabMemoria"), QString::fromStdString(directory),
                                 QString::fromStdString(tableName));
        source = new TwwDataSource(&window);
        source->setDataSet(table);
        grid = new TwwDBGrid(&window);
        grid->setGeometry(13, 192, 332, 353);
        grid->setSelected(TextsTable::gridColumns());
        grid->setDataSource(source);
        window.resize(400, 600);
        window.show();
        table->Open();
        QApplication::processEvents();
    }
    void press(int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid, &down);
        grid->viewport()->repaint();
    }

    QWidget window;
    TwwTable* table = nullptr;
    TwwDataSource* source = nullptr;
    TwwDBGrid* grid = nullptr;
};

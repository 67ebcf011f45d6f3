#pragma once
// The choice of a worksheet from the study window: the words hidden as at a
// step of the study, or every word as its first letters; the whole text or
// one stanza; then printed, or saved as a PDF file.

#include "study/hidingschedule.h"
#include "study/worksheet.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class WorksheetDialog;
}

class WorksheetDialog : public QDialog {
    Q_OBJECT
public:
    struct Source {
        QString text;  // as the study window keeps it
        QString title;
        QString author;
        int steps = 5;
        int step = 0;               // the step the window shows
        bool firstLetters = false;  // whether the window shows hidden words by their first letters
        int stanza = -1;            // the stanza the window studies; -1: the whole text
        QStringList partNames;      // "Texto inteiro", then a name a stanza
        // The window's hiding of words first..last of the text.
        std::function<HidingSchedule(int first, int last)> schedule;
    };

    WorksheetDialog(QWidget* owner, Source source);
    ~WorksheetDialog() override;
    // A new dialog, shown modally and released.
    static void Execute(QWidget* owner, Source source);

    Ui::WorksheetDialog* controls() const { return ui.get(); }

    // The sheet the controls describe now.
    Worksheet sheet() const;
    // Writes it as a PDF to `path` (what "Salvar PDF…" does once a file is
    // chosen) and closes the dialog.
    void saveAsPdf(const QString& path);

    void BotaoImprimirClick();
    void BotaoPdfClick();

private:
    void showSummary();

    std::unique_ptr<Ui::WorksheetDialog> ui;
    Source m_source;
};

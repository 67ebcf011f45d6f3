#include "platform/ui/accessiblenamer.h"

#include "platform/ui/accessiblename.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace {

void nameComboBoxEdit(QLineEdit* edit)
{
    auto* box = qobject_cast<QComboBox*>(edit->parentWidget());
    if (box && box->lineEdit() == edit && edit->accessibleName().isEmpty())
        edit->setAccessibleName(box->accessibleName());
}

// The chooser stands in three columns (family, style, size), each an edit
// above a list, made in that order; one of each pair is its label's buddy.
// The other takes the same name. A chooser laid out otherwise keeps the
// names its labels give.
void nameFontChooser(QFontDialog* chooser)
{
    for (QLabel* label : chooser->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (QWidget* buddy = label->buddy(); buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(spokenCaption(label->text()));
    const QList<QLineEdit*> edits = chooser->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QList<QListView*> lists = chooser->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    if (edits.size() != lists.size())
        return;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QWidget* edit = edits[i];
        QWidget* list = lists[i];
        if (edit->accessibleName().isEmpty())
            edit->setAccessibleName(list->accessibleName());
        else if (list->accessibleName().isEmpty())
            list->setAccessibleName(edit->accessibleName());
    }
}

}  // namespace

void AccessibleNamer::install()
{
    static const bool installed = [] {
        QCoreApplication* application = QCoreApplication::instance();
        if (application)
            application->installEventFilter(new AccessibleNamer(application));
        return application != nullptr;
    }();
    Q_UNUSED(installed);
}

bool AccessibleNamer::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes once to each widget, before it first shows.
    if (event->type() != QEvent::Polish)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
        nameComboBoxEdit(edit);
    else if (auto* chooser = qobject_cast<QFontDialog*>(watched))
        nameFontChooser(chooser);
    return false;
}

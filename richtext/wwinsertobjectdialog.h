#pragma once
// The insert-object dialog: a new object of a kind a program of the desktop
// opens (a plain text, a drawing, a picture, a document: only the kinds
// something on this desktop can edit are offered), or an object made from a
// file, shown in the text as its content or as an icon.
//
// A new object is an empty file of its kind, which the caller opens at once
// with the desktop's program for it; saving it there updates the text.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class TwwInsertObjectDialog;
}

class TwwInsertObjectDialog : public QDialog {
    Q_OBJECT
public:
    // A kind of new object.
    struct Kind {
        QString name;       // the object's type name, as menus show it
        QString mimeType;
        QString extension;  // without the dot
        QByteArray blank;   // an empty file of the kind
    };
    // The kinds this program makes, in the list's order.
    static std::vector<Kind> kinds();
    // Those a program of the desktop opens.
    static std::vector<Kind> openableKinds();

    explicit TwwInsertObjectDialog(QWidget* parent = nullptr);
    ~TwwInsertObjectDialog() override;

    // What the dialog chose.
    struct Object {
        QString typeName;
        QString fileName;  // the name the object's file goes by
        QByteArray data;
        bool created = false;
        bool asIcon = false;
    };
    // Reads the chosen file for an object from a file; raises the file's
    // error when it cannot be read.
    Object object() const;

    Ui::TwwInsertObjectDialog* controls() const { return ui.get(); }

    void CreateNewButtonClick();
    void CreateFromFileButtonClick();
    void BrowseButtonClick();
    void OKButtonClick();

private:
    std::unique_ptr<Ui::TwwInsertObjectDialog> ui;
    std::vector<Kind> m_kinds;
};

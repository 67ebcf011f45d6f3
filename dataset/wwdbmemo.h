#pragma once
// The data-bound plain memo: the text of one field of the current row, of
// any length, as plain text (a memo holding rich text shows its codes).
//  - The first change (a typed character, Enter, Tab, Backspace, Delete,
//    paste, cut: keyChangesText) puts the cursor into edit state; a change
//    the cursor refuses is dropped.
//  - Leaving the memo, or a post, writes its text into the field.
//  - Escape puts the field's value back.
//  - OnKeyDown sees every key first; OnKeyUp every key after the memo.
// Keys and the focus go through the data-bound controls' one sequence
// (fieldinput.h).
#include "dataset/fielddatalink.h"
#include "dataset/fieldinput.h"

#include <QPlainTextEdit>

#include <functional>

class TField;
class TwwDataSource;

class TwwDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TwwDBMemo(QWidget* parent = nullptr);

    TwwDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TwwDataSource* source) { m_link.setDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TField* Field() const { return m_link.Field(); }
    // Typing not yet written into the field.
    bool Modified() const { return m_link.IsModified(); }
    // Writes the typing into the field, when there is any.
    void UpdateRecord() { m_link.UpdateRecord(); }

    std::function<void(TwwDBMemo* Sender, QKeyEvent* Key)> OnKeyDown;
    std::function<void(TwwDBMemo* Sender, QKeyEvent* Key)> OnKeyUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void writeField();

    TFieldDataLink m_link;
    TFieldInput m_input;
};

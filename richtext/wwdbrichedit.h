#pragma once
// The data-bound rich edit: shows the rich text of one memo field of the
// current row and stores it back.
//  - Every data change clears the loaded flag and, while the control is
//    visible, loads the field (RTF, or plain text when the bytes are not
//    RTF); an invisible control loads when it is next painted. A data change
//    that leaves the field as the untouched text was loaded from reads
//    nothing: a long text is read once per move.
//  - The platform control is read-only unless the record is being edited
//    and the text is loaded, so the first key that changes the text meets
//    it read-only, puts the record into edit state (StartEditing) and only
//    then reaches the text: the character lands at the caret, nothing is
//    reloaded. The saved field image is what keeps the data change of that
//    switch from reloading.
//  - A post, or the focus leaving, writes the whole content as RTF into the
//    field (StoreRichText), only when the text was changed.
//  - Escape reloads the stored text; the record stays in edit state.
// Keys and the focus go through the data-bound controls' one sequence
// (dataset/fieldinput.h).

#include "dataset/fielddatalink.h"
#include "dataset/fieldinput.h"
#include "richtext/wwcustomrichedit.h"

#include <QByteArray>

class TField;
class TwwDataSource;

class TwwDBRichEdit : public TwwCustomRichEdit {
    Q_OBJECT
public:
    explicit TwwDBRichEdit(QWidget* parent = nullptr);
    ~TwwDBRichEdit() override;

    TwwDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TwwDataSource* source);
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name);
    TField* Field() const { return m_link.Field(); }
    bool AutoDisplay() const { return m_autoDisplay; }
    void setAutoDisplay(bool on) { m_autoDisplay = on; }

    bool ReadOnly() const override;
    void StartEditing() override;
    void StoreRichText() override;
    bool IsLoaded() const override { return m_loaded; }
    bool HasField() const override { return Field() != nullptr; }
    void LoadRichText() override;
    void FieldDataChanged();

protected:
    // A changed text from the editor window goes into the field; the field's
    // change then loads it here.
    void TakeEditorText(const TwwCustomRichEdit& editor) override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void aboutToPaint() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updatePlatformReadOnly() override;

private:
    bool isMemo() const;
    void emptyQuietly();
    void contentWasChanged();
    void objectWasChanged();

    TFieldDataLink m_link;
    TFieldInput m_input;
    bool m_autoDisplay = true;
    bool m_loaded = false;
    QByteArray m_savedImage;   // the field's bytes while StartEditing switches state
    QByteArray m_loadedImage;  // the field's bytes the text was last loaded from
    bool m_loading = false;   // change notifications are our own
    bool m_storing = false;   // the field change we cause is not news
};

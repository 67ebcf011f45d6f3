// The data-bound rich edit on a texts table.
#include "tests/richtext/dbricheditfixture.h"

#include "platform/richedit/rtfreaderror.h"
#include "platform/ui/messagedlg.h"
#include "richtext/wwfinddialog.h"
#include "tests/support/keychords.h"

#include <QClipboard>
#include <QFontDialog>
#include <QImage>
#include <QMimeData>
#include <QPushButton>

namespace {

using DBRichEditTest = DBRichEditFixture;

TEST_F(DBRichEditTest, LoadsRichTextOrPlainText)
{
    struct Case {
        const char* memo;
        const char* shown;
        bool bold;  // of the first character
    };
    // Three field forms are covered. The RTF case keeps the bold run. In the plain case LF, CR and
    // CRLF line ends all show as CRLF. The braced text without an RTF header loads as plain text.
    for (const Case c : {Case{"{\\rtf1\\ansi {\\b Bold} and plain}", "Bold and plain", true},
                         Case{"first\nsecond\rthird\r\nfourth", "first\r\nsecond\r\nthird\r\nfourth", false},
                         Case{"{not rtf at all}", "{not rtf at all}", false}}) {
        // openWith reopens the table with these rows on every pass, so each case starts loaded and
        // in browse.
        openWith({c.memo});
        EXPECT_TRUE(edit->IsLoaded()) << c.memo;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.memo;
        // Selects only the first character, so the bold check reads that character's format.
        edit->setSelection(0, 1);
        EXPECT_EQ(edit->selectionCharFormat().bold, c.bold) << c.memo;
        EXPECT_FALSE(edit->isModified()) << c.memo;
        EXPECT_EQ(table->State(), dsBrowse) << c.memo;
        // Stored back, a plain text becomes rich text with the same lines.
        edit->setSelection(edit->textLength(), 0);
        type(QStringLiteral("!"));
        table->Post();
        EXPECT_TRUE(stored().startsWith("{\\rtf")) << c.memo;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown) + QStringLiteral("!")) << c.memo;
    }
    // errors gathers the messages shown while the test runs; none may appear in any case.
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST_F(DBRichEditTest, AFieldNeitherRtfNorPlainShowsTheFailureAndIsKept)
{
    // failRead throws on every read, so the RTF attempt and then the plain-text attempt both fail,
    // which makes two reads.
    failRead = [](RichEdit::Stream) { throw RtfReadError("unreadable"); };
    openWith({"{\\rtf1 kept}"});
    EXPECT_EQ(edit->text(), "(Failed to Load Stream)");
    EXPECT_EQ(edit->reads, 2);  // as RTF, then as plain text
    EXPECT_EQ(stored(), "{\\rtf1 kept}");
    EXPECT_EQ(errors.messages(), QStringList());
    // Nothing was typed: a post writes nothing over the field.
    table->Edit();
    table->Post();
    EXPECT_EQ(stored(), "{\\rtf1 kept}");
}

TEST_F(DBRichEditTest, TypingInBrowseStartsEditingAtTheCaretWithoutReload)
{
    openWith({"{\\rtf1\\ansi Hello world}"});
    // reads is counted so the test can show that entering edit does not reload the field. A reload
    // would drop the caret and the typed comma.
    const int reads = edit->reads;
    EXPECT_TRUE(edit->isReadOnly());  // browse: the platform control is read-only
    edit->setSelection(5, 0);
    type(QStringLiteral(","));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "Hello, world");
    // The comma went in at 5, so the caret moves on to 6 and the next key types after it.
    EXPECT_EQ(edit->selStart(), 6);
    EXPECT_EQ(edit->reads, reads);
    type(QStringLiteral("!"));
    EXPECT_EQ(edit->text(), "Hello,! world");
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST_F(DBRichEditTest, TheChangingKeysStartEditing)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        bool edits;
    };
    // With 'b' selected, every changing key alters "abc": Delete, Backspace, Return, cut, or a
    // letter. Arrow, copy and Shift+End change nothing and start no edit. The text field is the
    // character the key would produce.
    for (const Case c : {Case{Qt::Key_Delete, Qt::NoModifier, "", true},
                         Case{Qt::Key_Backspace, Qt::NoModifier, "", true},
                         Case{Qt::Key_Return, Qt::NoModifier, "\r", true},
                         Case{Qt::Key_X, Qt::ControlModifier, "", true},
                         Case{Qt::Key_A, Qt::NoModifier, "a", true},
                         Case{Qt::Key_Right, Qt::NoModifier, "", false},
                         Case{Qt::Key_C, Qt::ControlModifier, "", false},
                         Case{Qt::Key_End, Qt::ShiftModifier, "", false}}) {
        openWith({"{\\rtf1\\ansi abc}"});
        edit->setSelection(1, 1);
        key(c.key, c.mods, QString::fromLatin1(c.text));
        EXPECT_EQ(table->State() == dsEdit, c.edits) << c.key;
        if (!c.edits) {
            EXPECT_EQ(edit->text(), "abc") << c.key;
        } else {
            EXPECT_NE(edit->text(), "abc") << c.key;
        }
    }
}

// With the whole text selected, as the register window leaves it, a stray
// chord must not replace it nor put the row into editing; a character typed
// with AltGr (the group switch on X11) types as any other.
TEST_F(DBRichEditTest, AChordTypesNothingAndStartsNoEditWhileAltGrTypes)
{
    // strayChords comes from the key-chord support. The AltGr slash is added as the chord whose
    // `types` flag says it should type.
    std::vector<KeyChord> chords(std::begin(strayChords), std::end(strayChords));
    chords.push_back(altGrSlash);
    for (const KeyChord& c : chords) {
        SCOPED_TRACE(c.name);
        openWith({"{\\rtf1\\ansi {\\b Minha terra}}"});
        edit->setFocus();
        edit->selectAll();
        // Keys reach the widget that has the focus, the control's text view.
        pressChord(edit->focusProxy(), c);
        // A typing chord replaces the whole selection with "/" and starts the edit. Any other
        // chord leaves the text and the browse state alone.
        EXPECT_EQ(table->State(), c.types ? dsEdit : dsBrowse);
        EXPECT_EQ(edit->text(), c.types ? QStringLiteral("/") : QStringLiteral("Minha terra"));
    }
    EXPECT_EQ(errors.messages(), QStringList());
}

// A long text is read once per move: the row read again as it was (a grid
// making room for more rows) reads nothing, while a cancel that drops typing,
// or another row, reads its field.
TEST_F(DBRichEditTest, ARowReadAgainAsItWasLoadedIsNotReadAgain)
{
    openWith({"{\\rtf1\\ansi {\\b one} text}", "{\\rtf1\\ansi two}"});
    const int reads = edit->reads;
    // A larger buffer count makes the table read the current row again unchanged, as a grid would.
    // The read count and the bold run's text must stay as they were.
    table->setBufferCount(12);
    EXPECT_EQ(edit->reads, reads);
    EXPECT_EQ(edit->text(), QStringLiteral("one text"));

    edit->setSelection(0, 0);
    type(QStringLiteral("x"));
    // Cancel throws away the typed x, so the field is read once more and the text is restored.
    // Moving to the next row reads its field, making two reads in all.
    table->Cancel();
    EXPECT_EQ(edit->reads, reads + 1);
    EXPECT_EQ(edit->text(), QStringLiteral("one text"));
    table->Next();
    EXPECT_EQ(edit->reads, reads + 2);
    EXPECT_EQ(edit->text(), QStringLiteral("two"));
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST_F(DBRichEditTest, PostAndLeavingTheControlStoreTheText)
{
    openWith({"{\\rtf1\\ansi one}", "{\\rtf1\\ansi two}"});
    edit->setSelection(3, 0);
    type(QStringLiteral("X"));
    // Leaving writes the field but stays in edit, so the record can still be posted or cancelled.
    leave();  // the record stays in edit state with the field written
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_TRUE(stored().startsWith("{\\rtf"));
    EXPECT_EQ(edit->text(), "oneX");
    EXPECT_EQ(edit->selStart(), 4);  // no reload after our own write
    table->Post();
    // Going to the next row and back reads the posted field again, proving "oneX" was stored.
    table->Next();
    table->Prior();
    EXPECT_EQ(edit->text(), "oneX");

    // A post straight after typing writes as well.
    edit->setSelection(0, 0);
    type(QStringLiteral("Y"));
    // Posting straight after typing, without leaving, also writes. Close and Open then reload from
    // the table to show that it was stored.
    table->Post();
    table->Close();
    table->Open();
    EXPECT_EQ(edit->text(), "YoneX");
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST_F(DBRichEditTest, LeavingWithAFailedWriteShowsTheErrorAndTakesTheFocusBack)
{
    openWith({"{\\rtf1\\ansi one}"});
    edit->setSelection(3, 0);
    type(QStringLiteral("X"));
    // The field refuses the write the focus change asks for.
    table->FieldByName(QStringLiteral("Texto"))->setReadOnly(true);
    other->setFocus();
    leave();
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("TabMemoria: Field 'Texto' cannot be modified")});
    EXPECT_TRUE(edit->isAncestorOf(window.focusWidget())) << "the text control holds the focus";
    EXPECT_EQ(edit->text(), "oneX");  // the change is still there to be stored
    EXPECT_EQ(table->State(), dsEdit);
    // Once the field can be written again, the kept change posts normally.
    table->FieldByName(QStringLiteral("Texto"))->setReadOnly(false);
    table->Post();
    EXPECT_TRUE(stored().contains("oneX"));
}

TEST_F(DBRichEditTest, EscapeBringsBackTheStoredText)
{
    openWith({"{\\rtf1\\ansi stored}"});
    edit->setSelection(6, 0);
    type(QStringLiteral(" and changed"));
    EXPECT_EQ(edit->text(), "stored and changed");
    // Escape reloads the stored text but stays in edit with the control unmodified. Posting then
    // stores exactly the original bytes.
    key(Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "stored");
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_FALSE(edit->isModified());
    table->Post();
    EXPECT_EQ(stored(), "{\\rtf1\\ansi stored}");
}

TEST_F(DBRichEditTest, ANewRecordShowsAPlainEmptyTextAndStaysEmpty)
{
    // The first row's paragraph is bulleted, centred and has a hanging indent. Append must reset
    // all of this so the new record does not take the old record's formatting.
    openWith({"{\\rtf1\\ansi{\\pard\\qc{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt}\\fi-360\\li720 bulleted\\par}}"});
    ASSERT_EQ(edit->paragraphFormat().numbering, ParaFormat::Number::Bullet);
    table->Append();
    EXPECT_EQ(edit->text(), "");
    const ParaFormat p = edit->paragraphFormat();
    EXPECT_EQ(p.numbering, ParaFormat::Number::None);
    EXPECT_EQ(p.offset, 0);
    EXPECT_EQ(p.alignment, ParaFormat::Align::Left);
    EXPECT_TRUE(edit->selectionCharFormat().autoColor);
    // Every other field the post needs is filled, so only the untouched text blocks it. The post
    // throws and nothing is stored.
    for (const char* name : {"Titulo", "Autor", "Assunto", "PrimeiraLinha"})
        table->FieldByName(QString::fromLatin1(name))->setAsString(QStringLiteral("x"));
    // Untouched, the text stays empty and the required field refuses the post.
    EXPECT_THROW(table->Post(), Exception);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DBRichEditTest, TheReadOnlyRules)
{
    struct Case {
        bool table;
        bool field;
        bool control;
    };
    // Read-only on the table, the field or the control alone is enough. In each case typing
    // changes nothing, starts no edit and shows no error.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        openWith({"{\\rtf1\\ansi fixed}"}, c.table);
        table->FieldByName(QStringLiteral("Texto"))->setReadOnly(c.field);
        edit->setReadOnly(c.control);
        EXPECT_TRUE(edit->ReadOnly()) << c.table << c.field << c.control;
        edit->setSelection(5, 0);
        type(QStringLiteral("!"));
        EXPECT_EQ(edit->text(), "fixed") << c.table << c.field << c.control;
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(errors.messages(), QStringList());
    }
    // Unbound, only the control's own flag counts.
    TwwDBRichEdit unbound;
    // Without a data source only the control's own flag counts.
    EXPECT_FALSE(unbound.ReadOnly());
    unbound.setReadOnly(true);
    EXPECT_TRUE(unbound.ReadOnly());
}

TEST_F(DBRichEditTest, PasteAllowedByTheClipboardsContent)
{
    struct Case {
        const char* what;
        std::function<QMimeData*()> make;
        bool allowed;
    };
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Plain text, RTF and a metafile may be pasted. A bitmap, alone or with text, and an empty
    // clipboard may not.
    const Case cases[] = {
        {"plain text", [] { auto* m = new QMimeData; m->setText(QStringLiteral("pasted")); return m; }, true},
        {"rtf", [] { auto* m = new QMimeData; m->setData(QStringLiteral("text/rtf"), "{\\rtf1 pasted}"); return m; },
         true},
        {"a bitmap alone", [&] { auto* m = new QMimeData; m->setImageData(picture); return m; }, false},
        {"a bitmap with text",
         [&] {
             auto* m = new QMimeData;
             m->setImageData(picture);
             m->setText(QStringLiteral("pasted"));
             return m;
         },
         false},
        {"a metafile", [] { auto* m = new QMimeData; m->setData(QStringLiteral("image/x-wmf"), "WMF"); return m; },
         true},
        {"nothing", [] { return new QMimeData; }, false},
    };
    for (const Case& c : cases) {
        openWith({"{\\rtf1\\ansi text}"});
        QGuiApplication::clipboard()->setMimeData(c.make());
        EXPECT_EQ(edit->PasteAllowed(), c.allowed) << c.what;
        edit->setSelection(4, 0);
        // Both paste chords are tried. Refused cases must keep the text and the browse state. For
        // allowed cases this loop checks only PasteAllowed.
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Insert, Qt::ShiftModifier);
        if (!c.allowed) {
            EXPECT_EQ(edit->text(), "text") << c.what;
            EXPECT_EQ(table->State(), dsBrowse) << c.what;
        }
    }
    // Plain text pasted in browse state starts the edit and lands at the caret.
    openWith({"{\\rtf1\\ansi text}"});
    // Plain text pasted at caret 2 goes in between "te" and "xt", and the paste starts the edit.
    QGuiApplication::clipboard()->setText(QStringLiteral("++"));
    edit->setSelection(2, 0);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "te++xt");
    EXPECT_EQ(table->State(), dsEdit);
}

TEST_F(DBRichEditTest, AMetafileOnTheClipboardIsPastedAsAPicture)
{
    // A placeable metafile of 1 × 0.5 inch, and an enhanced one of the same
    // frame (in hundredths of a millimetre); a metafile's header says how
    // large it draws.
    const QByteArray wmf = QByteArray::fromHex("d7cdc69a" "0000" "00000000a005d002" "a005" "00000000" "0000"
                                               "010009000003");
    const QByteArray emf = QByteArray::fromHex("01000000" "58000000" "00000000000000000000000000000000"
                                               "0000000000000000ec090000f6040000" "20454d46");
    struct Case {
        const char* mime;
        QByteArray bytes;
        const char* kind;
    };
    for (const Case& c : {Case{"image/x-wmf", wmf, "\\wmetafile8"}, Case{"image/emf", emf, "\\emfblip"}}) {
        openWith({"{\\rtf1\\ansi text}"});
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(c.mime), c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(edit->PasteAllowed()) << c.mime;
        edit->setSelection(2, 0);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(table->State(), dsEdit) << c.mime;
        // The picture adds one object character, so the length is 5 while text() still shows
        // "text".
        EXPECT_EQ(edit->textLength(), 5) << c.mime << ": the picture is one object character";
        EXPECT_EQ(edit->text(), "text") << c.mime;
        table->Post();
        const QByteArray rtf = stored();
        EXPECT_TRUE(rtf.contains(c.kind)) << c.mime << "\n" << rtf.constData();
        // The stored picture keeps the header's size as its display goal, 1440 × 720 twips, which
        // is 1 × 0.5 inch.
        EXPECT_TRUE(rtf.contains("\\picwgoal1440\\pichgoal720")) << c.mime << "\n" << rtf.constData();
        // The picture's bytes are looked for as hex after removing the CRLF breaks that the stored
        // RTF puts inside its hex data.
        EXPECT_TRUE(QByteArray(rtf).replace("\r\n", "").contains(c.bytes.toHex())) << c.mime;
    }
}

TEST_F(DBRichEditTest, CutAndCopyCarryRtfAndPlainText)
{
    openWith({"{\\rtf1\\ansi keep {\\b bold} here}"});
    // The selection covers "bold". Copying puts both plain text and RTF with \b on the clipboard
    // and leaves the row in browse. Cutting starts the edit and leaves the two spaces around the
    // removed word.
    edit->setSelection(5, 4);
    edit->CopyToClipboard();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "bold");
    EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).contains("\\b"));
    EXPECT_EQ(table->State(), dsBrowse);
    edit->CutToClipboard();
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->text(), "keep  here");
}

TEST_F(DBRichEditTest, FormattingCommandsStartEditing)
{
    struct Case {
        const char* what;
        std::function<void(TwwDBRichEdit&)> command;
    };
    // Formatting calls made in code start the edit just as typing does. Each changes the stored
    // RTF while the visible text stays "formatted".
    const Case cases[] = {
        {"bold", [](TwwDBRichEdit& e) { e.ToggleCharEffect(ceBold, true); }},
        {"bullets", [](TwwDBRichEdit& e) { e.SetBullets(true); }},
        {"paragraph",
         [](TwwDBRichEdit& e) {
             TwwCustomRichEdit::ParagraphSettings s;
             s.mask = ParaFormat::Alignment;
             s.alignment = QStringLiteral("Right");
             e.SetParagraphFormat(s);
         }},
    };
    for (const Case& c : cases) {
        openWith({"{\\rtf1\\ansi formatted}"});
        edit->setSelection(0, 4);
        c.command(*edit);
        EXPECT_EQ(table->State(), dsEdit) << c.what;
        table->Post();
        EXPECT_NE(stored(), "{\\rtf1\\ansi formatted}") << c.what;
        EXPECT_EQ(edit->text(), "formatted") << c.what;
    }
}

TEST_F(DBRichEditTest, AnInvisibleControlLoadsWhenPainted)
{
    openWith({"{\\rtf1\\ansi first}", "{\\rtf1\\ansi second}"});
    // A hidden control does not load on a row move. It keeps the first row's text until it is
    // painted, and the viewport grab below forces that paint.
    edit->hide();
    table->Next();
    EXPECT_FALSE(edit->IsLoaded());
    EXPECT_EQ(edit->text(), "first");  // the old content stays until it shows
    edit->show();
    (void)edit->viewport()->grab();  // paints it
    EXPECT_TRUE(edit->IsLoaded());
    EXPECT_EQ(edit->text(), "second");
}

TEST_F(DBRichEditTest, BeforeLoadingKeysAreDroppedAndEnterLoads)
{
    openWith({"{\\rtf1\\ansi first}", "{\\rtf1\\ansi second}"});
    edit->hide();
    table->Next();
    // Before loading, a typed key is dropped and starts no edit. Return then loads the row but
    // leaves it in browse.
    type(QStringLiteral("z"));
    EXPECT_EQ(table->State(), dsBrowse);
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(edit->IsLoaded());
    EXPECT_EQ(edit->text(), "second");
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(DBRichEditTest, DoubleClickLoadsFirstThenFiresTheEvent)
{
    openWith({"{\\rtf1\\ansi first}", "{\\rtf1\\ansi second}"});
    int fired = 0;
    edit->OnDblClick = [&fired](TwwCustomRichEdit*) { ++fired; };
    edit->hide();
    table->Next();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // The first double-click on an unloaded control only loads it. The handler fires on the second
    // double-click, once the text is there.
    QApplication::sendEvent(edit->viewport(), &dbl);
    EXPECT_TRUE(edit->IsLoaded());
    EXPECT_EQ(fired, 0);
    QMouseEvent again(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &again);
    EXPECT_EQ(fired, 1);
}

}  // namespace

namespace {

using DBRichEditDropTest = DBRichEditFixture;

TEST_F(DBRichEditDropTest, ADropStartsTheEditWhenTheControlMayChange)
{
    for (const bool readOnlyTable : {false, true}) {
        // Each pass opens the single row again, once with a writable table and once with a
        // read-only one.
        openWith({"{\\rtf1\\ansi dropped here}"}, readOnlyTable);
        QMimeData data;
        data.setText(QStringLiteral("NEW "));
        // The drop point is the centre of position 0, so the dropped text lands before the first
        // character.
        const QPoint at = edit->positionRect(0).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        // Passing over starts nothing.
        EXPECT_EQ(table->State(), dsBrowse);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &move);
        // Enter and move start nothing. The drop either starts the edit and inserts, or, on a
        // read-only table, does nothing at all.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &drop);
        if (readOnlyTable) {
            EXPECT_EQ(edit->text(), "dropped here");
            EXPECT_EQ(table->State(), dsBrowse);
            EXPECT_TRUE(edit->isReadOnly());
        } else {
            EXPECT_EQ(edit->text(), "NEW dropped here");
            EXPECT_EQ(table->State(), dsEdit);
            table->Post();
            EXPECT_TRUE(stored().contains("NEW dropped here"));
        }
    }
    EXPECT_EQ(errors.messages(), QStringList());
}

}  // namespace

namespace {

using DBRichEditFontTest = DBRichEditFixture;

TEST_F(DBRichEditFontTest, TheFontDialogStartsEditingOnlyOnOK)
{
    openWith({"{\\rtf1\\ansi some text}"});
    for (const bool ok : {false, true}) {
        edit->setSelection(0, 4);
        // The timer is queued so it runs after ShowFontDialog has opened the dialog. It picks a
        // font, then accepts or rejects. Rejecting leaves browse, and accepting starts the edit.
        QTimer::singleShot(0, edit, [this, ok] {
            edit->FontDialog()->fontChooser()->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 16));
            ok ? edit->FontDialog()->accept() : edit->FontDialog()->reject();
        });
        edit->ShowFontDialog();
        EXPECT_EQ(table->State(), ok ? dsEdit : dsBrowse) << ok;
    }
    table->Post();
    // The accepted font of the second pass is posted and found by name in the stored RTF.
    EXPECT_TRUE(stored().contains("Liberation Serif"));
}

}  // namespace

namespace {

using DBRichEditOtherFieldTest = DBRichEditFixture;

TEST_F(DBRichEditOtherFieldTest, AStringFieldShowsAndStoresPlainText)
{
    openWith({"{\\rtf1 memo}"});
    // Bound to a string field, the control shows and stores plain text. Typing changes Titulo only
    // and leaves the memo's bytes as they were.
    edit->setDataField(QStringLiteral("Titulo"));
    EXPECT_EQ(edit->text(), "T1");
    edit->setSelection(2, 0);
    type(QStringLiteral("b"));
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Titulo"))->AsString(), "T1b");
    EXPECT_EQ(stored(), "{\\rtf1 memo}");
}

TEST_F(DBRichEditOtherFieldTest, MaxLengthRefusesWhatWouldNotFit)
{
    openWith({"{\\rtf1\\ansi abcd}"});
    edit->setMaxLength(5);
    edit->setSelection(4, 0);
    // With a limit of 5, only "e" of "ef" fits after "abcd".
    type(QStringLiteral("ef"));
    EXPECT_EQ(edit->text(), "abcde");
    // A paste that would go beyond the limit is refused whole.
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    edit->setSelection(0, 1);
    // Replacing 1 character with 2 would make 6, so the whole paste is refused. Over a 2-character
    // selection the result is 5 and it fits.
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abcde");
    // In place of a selection as long as itself, it fits.
    edit->setSelection(0, 2);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "xycde");
}

}  // namespace

namespace {

using DBRichEditAutoDisplayTest = DBRichEditFixture;

TEST_F(DBRichEditAutoDisplayTest, WithoutAutoDisplayARowsTextWaitsForEnter)
{
    openWith({"{\\rtf1\\ansi first}", "{\\rtf1\\ansi second}"});
    edit->setAutoDisplay(false);
    // With AutoDisplay off, a row move clears the text rather than showing the old row's. Painting
    // does not load it either; only Return does, and it stays in browse.
    table->Next();
    // Not the first row's text under the second row.
    EXPECT_FALSE(edit->IsLoaded());
    EXPECT_EQ(edit->text(), "");
    (void)edit->viewport()->grab();
    EXPECT_FALSE(edit->IsLoaded());
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(edit->text(), "second");
    EXPECT_EQ(table->State(), dsBrowse);
}

}  // namespace

namespace {

using DBRichEditReplaceTest = DBRichEditFixture;

TEST_F(DBRichEditReplaceTest, ReplacingInBrowseStateStartsTheEditAndIsStored)
{
    openWith({"{\\rtf1\\ansi old text, old ways}"});
    // The dialog script is active while the replace dialog runs. Replace all in browse starts the
    // edit and replaces both matches.
    MessageDlgScript script;
    openReplaceDialog(QStringLiteral("old"), QStringLiteral("new"));
    edit->ReplaceDialog()->replaceAllButton()->click();
    EXPECT_EQ(edit->text(), "new text, new ways");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    EXPECT_TRUE(stored().contains("new text, new ways"));
    EXPECT_EQ(errors.messages(), QStringList());
}

}  // namespace

namespace {

using DBRichEditRefusedEditTest = DBRichEditFixture;

TEST_F(DBRichEditRefusedEditTest, AReplacementIsRefusedWhenTheRecordCannotBeEdited)
{
    for (const bool autoEditOff : {false, true}) {
        openWith({"{\\rtf1\\ansi old text, old ways}"});
        // A row another program holds refuses the edit with an error; with
        // the source's automatic edit off the record never leaves browse.
        if (autoEditOff)
            db->source()->setAutoEdit(false);
        else
            table->BeforeEdit = [](TwwTable*) { throw Exception("the row is locked"); };
        MessageDlgScript script;
        openReplaceDialog(QStringLiteral("old"), QStringLiteral("new"));
        edit->ReplaceDialog()->replaceAllButton()->click();
        edit->ReplaceDialog()->replaceButton()->click();
        EXPECT_EQ(edit->text(), "old text, old ways") << autoEditOff;
        EXPECT_EQ(table->State(), dsBrowse) << autoEditOff;
        EXPECT_FALSE(edit->isModified()) << autoEditOff;
        if (!autoEditOff) {
            // Only the throwing path shows a message. It must be the first message collected and
            // carry the thrown text.
            EXPECT_FALSE(errors.messages().isEmpty());
            EXPECT_TRUE(errors.messages().first().contains(QStringLiteral("the row is locked")))
                << errors.messages().join('\n').toStdString();
        }
        // The messages are cleared and the dialog closed so the next pass starts from nothing.
        errors.clear();
        edit->ReplaceDialog()->close();
    }
}

}  // namespace

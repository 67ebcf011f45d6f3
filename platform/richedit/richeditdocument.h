#pragma once
// The document a rich edit control keeps its text in, for the platform
// layer's own code and its tests, which look beneath the control's
// interface. The program's folders ask the control itself.

class QTextDocument;
class RichEdit;

QTextDocument& richEditDocument(const RichEdit& edit);

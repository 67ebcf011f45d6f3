#pragma once
// The names screen readers and desktop test tools find controls by: a
// control's caption as a person would say it, without its accelerator mark
// ("&Find" says "Find", "&&" says "&") or the colon that ends a label.

#include <QString>

class QWidget;

QString spokenCaption(const QString& caption);

// Names every control inside `root` that has no name yet after the label
// whose buddy it is, and every button after its caption.
void nameControlsAfterLabels(QWidget* root);

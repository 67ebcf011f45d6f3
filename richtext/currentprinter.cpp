/*
 * Keeps one process-wide QPrinter, made on first use, lets callers ask whether it can print, and,
 * where no system printer or output file exists, points it at a PDF file in the documents folder.
 * offerPdfWhereNoPrinter changes the printer only when neither a native printer nor a named PDF is
 * there, so calling it before each print keeps a choice already made.
 */
#include "richtext/currentprinter.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

QPrinter& CurrentPrinter::printer()
{
    // Never destroyed: the print system may be gone by the time static
    // objects are, and the printer lives as long as the program anyway.
    static QPrinter* const printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool CurrentPrinter::canPrint()
{
    const QPrinter& p = printer();
    // In PDF mode only a file name is needed; a native printer must be valid and named.
    if (p.outputFormat() == QPrinter::PdfFormat)
        return !p.outputFileName().isEmpty();
    return p.isValid() && !p.printerName().isEmpty();
}

void CurrentPrinter::offerPdfWhereNoPrinter(const QString& jobName)
{
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::NativeFormat && !QPrinterInfo::availablePrinterNames().isEmpty())
        return;
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the platform reports no documents folder or it does not
    // exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name = jobName.isEmpty() ? QStringLiteral("text") : jobName;
    // A slash would make the job name a path into a subfolder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

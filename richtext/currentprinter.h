#pragma once
// The program's printer: the one the print and page setup dialogs work on,
// kept with their choices (printer, paper, orientation) for the rest of the
// run. It starts on the system's default printer; where none is set up it
// prints to a PDF file instead, so that printing never fails silently.

class QPrinter;
class QString;

class CurrentPrinter {
public:
    static QPrinter& printer();
    // Whether it can print at all: to a PDF file it has a name for, or on a
    // printer the system has.
    static bool canPrint();
    // Where no printer is set up and no file is chosen yet, sends the
    // printer to a PDF file named after the job in the user's documents
    // folder (which the print dialog lets the user change).
    static void offerPdfWhereNoPrinter(const QString& jobName);
};

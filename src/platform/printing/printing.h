#pragma once
// Printing texts at positions in centimetres, as checks are printed: on an installed
// printer chosen by name, or into a PDF file instead.
//
//   PositionedPrint p(PrintTarget::printer(prnCheques->currentText()));   // or PrintTarget::pdf(path)
//   p.setCheckPaper(largo);
//   p.setOrigin(0.2, -0.5);
//   p.setFont(DraftFont::Cpi17);
//   p.printAt(16, 1.7, numero);
//   if (!p.finish(&error)) showError(error);
//
// Positions count from the paper's top-left corner plus the origin; a text's position is
// the top-left corner of its first character. The "Draft 17cpi" and "Draft 6cpi" fonts are
// used where the system has them; elsewhere a monospaced font of the asked size is
// narrowed or widened so that it prints exactly 17 or 6 characters per inch.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

// The printers installed on this workstation, by name.
QStringList installedPrinters();
// The printer that prints when no other is chosen: the one chosen last in this run while it
// is still installed, else the system's default; empty when there is no printer at all.
QString currentPrinterName();
// Makes current the installed printer whose name, without surrounding blanks, equals `name`
// without its surrounding blanks. Returns false, leaving the current printer, when none does.
bool choosePrinter(const QString& name);

struct PrintTarget {
    QString pdfFile;     // when set, the pages go to this PDF file
    QString printerName; // otherwise to this printer (trimmed match), else to the current printer
    QString documentName = QStringLiteral("Caldora Bancos");

    static PrintTarget pdf(const QString& path) { return PrintTarget{path, QString()}; }
    static PrintTarget printer(const QString& name) { return PrintTarget{QString(), name}; }
};

enum class DraftFont { Cpi17, Cpi6 };

// Characters per inch of a draft font, and the width of one character in centimetres.
int charactersPerInch(DraftFont font);
double characterWidthCm(DraftFont font);

class PositionedPrint {
public:
    explicit PositionedPrint(const PrintTarget& target);
    ~PositionedPrint(); // a print never finished is abandoned: nothing reaches the printer or the file
    PositionedPrint(const PositionedPrint&) = delete;
    PositionedPrint& operator=(const PositionedPrint&) = delete;

    // The name of the printer the pages go to, or the PDF file's path.
    QString destination() const;

    // Paper for the pages still to start: 8 inches wide and `inches` long (the check form).
    void setCheckPaper(double inches);
    // Paper of any size, in centimetres.
    void setPaperSize(double widthCm, double lengthCm);
    // The paper of the current (or next) page, in centimetres.
    QSizeF paperSizeCm() const;

    // Offset in centimetres added to every position.
    void setOrigin(double xCm, double yCm);
    void setFont(DraftFont font, double pointSize = 10, bool bold = true);
    // The family that prints the current font: the draft font itself or its monospaced stand-in.
    QString fontFamily() const;

    void printAt(double xCm, double yCm, const QString& text);
    // Ends the current page and starts another (on the paper set last).
    void newPage();

    // Ends the document and hands it to the printer or writes the file. False with a Spanish
    // message in *error when nothing could be printed or written.
    bool finish(QString* error);

private:
    bool start();
    struct Impl;
    std::unique_ptr<Impl> d;
};

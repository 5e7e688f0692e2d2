#pragma once
// The six fixed check layouts: a transfer's check printed at once, with its voucher part below it
// (the internal number and signer, the remarks, the journal lines and a footer with the user and
// the printing date). The layout is chosen by the check print format code of the range (1 to 6).
// Every item is a text at a position in centimetres from the paper's top-left corner, plus the
// layout's origin, in the draft fonts (17 characters per inch; 6 for the non-negotiable mark).
#include "platform/printing/printing.h"

#include <QPointF>
#include <QString>

struct FixedLayout {
    QPointF origin;      // added to every position
    bool setsPaper;      // the paper is set to the form's length (layouts 1 and 2)
    bool markAfterWords; // layout 1 prints the non-negotiable mark after the amount in words
    QPointF mark, number, placeDate, amount, payee, words, internalNumber, remarks;
    double firstLine, debitColumn, creditColumn; // journal lines: first line's y, the two amount columns' x
    QPointF user, day, month, year;              // the footer
};

// The layout with that number; null outside 1 to 6.
const FixedLayout* fixedLayout(int layout);

// Items of the journal lines and the remarks that every layout shares.
constexpr double kLineStepCm = 0.4;     // remarks and journal lines follow each other this far apart
constexpr double kAccountCodeX = 0.5;   // a journal line's account code
constexpr double kAccountNameX = 5.0;   // and its name
constexpr int kAmountWidth = 18;        // a journal line's amount, right-aligned in this many characters
constexpr int kRemarksLineLength = 125; // four lines of remarks

// How many journal lines a page of the layout holds above its footer.
int journalLinesPerPage(const FixedLayout& layout);
// The length in inches the layout needs, so its footer is on the paper.
double neededPaperInches(const FixedLayout& layout);

// Prints the check of a movement (its internal id) with a fixed layout; `checkLengthInches` is the
// form's length (the format's Largo). Journal lines that do not fit above the footer continue on a
// following page, each page with its footer. The paper is never shorter than the layout prints.
// Returns false, with the reason in *error, when nothing was printed: a layout outside 1 to 6, a
// movement that answers no row (no numbered form is wasted), a printer or file that failed.
bool printFixedCheck(int layout, qint64 movementId, double checkLengthInches, const PrintTarget& target, QString* error);

#pragma once
// Paper for checks: 8 inches wide and the length of the check form.
class QPrinter;

// The length in tenths of a millimetre: inches × 254, halves rounded to even.
int checkPaperLengthTenthsMm(double inches);
// Sets the printer's paper for the next printing; a printer that is not valid is left unchanged.
void setCheckPaper(QPrinter* printer, double inches);

#pragma once
// The bulk load of bank movements from a spreadsheet (menu option "BM09"): one movement per row
// of the workbook's first sheet, from row 2 until column B is blank. Each row is created, found,
// given its amounts and its accounting line, applied, and settles the customer receipt it names,
// all in one unit of work: a row is posted whole or leaves nothing. The movement's key is written
// into column A of the same file, which is replaced in one step.
// Every cell is checked before the first call; a file with a bad cell sends nothing and lists the
// bad cells in one message. Loading a file again completes an interrupted load: a row a load posted
// before (same account, type and document number) is not posted twice; its key is written back and
// it is listed in one message.
#include <QString>

// The menu option: the instructions, the file dialog, the load with its progress ("fila n de m")
// and busy state, one message per refused row (after its unit has ended), and the keys saved into the file. The keys written
// so far are saved also when the load stops on a failure, before the failure is shown.
void runBulkLoad();

// The load of a chosen file, as runBulkLoad runs it after the file dialog.
void loadMovementsFile(const QString& path);

// A load reads up to row 100,000; tests make the bound smaller (0 puts it back).
void setBulkLoadLastRowForTesting(int row);

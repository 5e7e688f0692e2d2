#pragma once
// Workbooks written by a writer that is not ours (openpyxl), for the tests of the spreadsheet
// loads, and what openpyxl reads back from them after a load.
#include "support/external.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

#define REQUIRE_OPENPYXL_WRITER() REQUIRE_READER(haveOpenpyxl(), "python3-openpyxl")

// Writes `rows` (a JSON array of rows from row 1; each value a number, a text, null, or
// {"date": "2025-01-15"} for a date cell styled "dd/mm/yyyy") into the first sheet, "Datos".
// With `styled`, row 1 is bold on a yellow fill, column B is 18 wide, cell V2 holds a formula,
// and a second sheet "Notas" has a merged bold title: what a load must leave as it was.
inline bool writeBook(const QString& path, const QJsonArray& rows, bool styled = true)
{
    static const char* script = R"PY(
import sys, json, datetime
import openpyxl
from openpyxl.styles import Font, PatternFill
rows = json.loads(sys.argv[2])
styled = sys.argv[3] == "1"
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Datos"
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row, start=1):
        if isinstance(v, dict):
            ws.cell(row=r, column=c, value=datetime.date.fromisoformat(v["date"])).number_format = "dd/mm/yyyy"
        elif v is not None:
            ws.cell(row=r, column=c, value=v)
if styled:
    for c in range(1, 21):
        cell = ws.cell(row=1, column=c)
        cell.font = Font(bold=True)
        cell.fill = PatternFill("solid", fgColor="FFFF00")
    ws.column_dimensions["B"].width = 18
    ws["V2"] = "=B2*2"
    notes = wb.create_sheet("Notas")
    notes["A1"] = "Carga de movimientos"
    notes["A1"].font = Font(bold=True, size=14)
    notes.merge_cells("A1:D1")
    notes["A3"] = 42
wb.save(sys.argv[1])
)PY";
    QByteArray out, err;
    const int rc = runPython(QString::fromUtf8(script),
                             {path, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)), styled ? "1" : "0"}, &out, &err);
    if (rc != 0)
        ADD_FAILURE() << "openpyxl could not write " << path.toStdString() << ": " << err.toStdString();
    return rc == 0;
}

// What openpyxl reads back from a workbook: column A of the first sheet ("A2=123", null as None)
// from row 2 to `lastRow`, then, for a book that writeBook styled, the facts that must not change.
inline QStringList readBackBook(const QString& path, int lastRow, bool styledFacts = true)
{
    static const char* script = R"PY(
import sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for r in range(2, int(sys.argv[2]) + 1):
    v = ws.cell(row=r, column=1).value
    print("A%d=%s" % (r, "None" if v is None else (int(v) if isinstance(v, float) and v.is_integer() else v)))
if sys.argv[3] == "0":
    sys.exit(0)
print("sheets=%s" % ",".join(wb.sheetnames))
print("A1 bold=%s fill=%s" % (ws["A1"].font.b, ws["A1"].fill.fgColor.rgb))
print("B width=%s V2=%s" % (ws.column_dimensions["B"].width, ws["V2"].value))
notes = wb["Notas"]
print("Notas A1=%s bold=%s merged=%s A3=%s" % (notes["A1"].value, notes["A1"].font.b, ",".join(str(m) for m in notes.merged_cells.ranges), notes["A3"].value))
)PY";
    QByteArray out, err;
    if (runPython(QString::fromUtf8(script), {path, QString::number(lastRow), styledFacts ? "1" : "0"}, &out, &err) != 0)
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": " << err.toStdString();
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

// The facts readBackBook ends with, for a book that writeBook styled.
inline QStringList untouchedBookFacts()
{
    return {"sheets=Datos,Notas", "A1 bold=True fill=00FFFF00", "B width=18.0 V2==B2*2", "Notas A1=Carga de movimientos bold=True merged=A1:D1 A3=42"};
}

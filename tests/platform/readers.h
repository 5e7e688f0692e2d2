#pragma once
// Files that leave the program read back by readers that are not ours: openpyxl for
// workbooks, poppler's pdftotext for PDF. Without the reader a test is skipped with a
// notice, except under CI, where the reader is required.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

// Debian's Python, where python3-openpyxl installs (a python3 earlier on the PATH may be another one).
inline QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// True when the reader is there; otherwise marks the test skipped (or failed under CI).
inline bool haveReader(const char* what, const QStringList& probe)
{
    QProcess p;
    p.start(probe.first(), probe.mid(1));
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            ADD_FAILURE() << what << " is required under CI";
        else
            std::cerr << "NOTICE: " << what << " is missing; this check was skipped\n";
    }
    return ok;
}

#define REQUIRE_OPENPYXL() \
    if (!haveReader("python3-openpyxl", {python(), "-c", "import openpyxl"})) GTEST_SKIP() << "openpyxl missing"
#define REQUIRE_PDFTOTEXT() \
    if (!haveReader("pdftotext (poppler-utils)", {"pdftotext", "-v"})) GTEST_SKIP() << "pdftotext missing"

// A workbook's first sheet as openpyxl reads it:
// {"cells": {"A1": {"type": "str|float|int|datetime", "value": "...", "format": "...", "bold": b}},
//  "merged": ["A1:H1"], "widths": {"A": 12.5}, "rows": n}
inline QJsonObject readWorkbook(const QString& path)
{
    static const char* script = R"(
import json, sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        t = type(v).__name__
        if isinstance(v, datetime.datetime):
            v = v.isoformat()
        cells[c.coordinate] = {"type": t, "value": str(v) if t in ("str", "datetime") else v,
                               "format": c.number_format, "bold": bool(c.font.b)}
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
print(json.dumps({"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                  "widths": widths, "rows": ws.max_row}))
)";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() != 0)
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// The text of a PDF as pdftotext lays it out, pages separated by form feeds.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

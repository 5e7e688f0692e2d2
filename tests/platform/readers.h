#pragma once
// The report and workbook files read back by readers that are not ours: openpyxl, pdftotext and qpdf.
#include "support/external.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <vector>
#include <QString>

#define REQUIRE_OPENPYXL() REQUIRE_READER(haveOpenpyxl(), "python3-openpyxl")
#define REQUIRE_PDFTOTEXT() REQUIRE_PDF_READERS()

// A workbook's first sheet as openpyxl reads it:
// {"cells": {"A1": {"type": "str|float|int|datetime", "value": ..., "format": "...", "bold": b}},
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
    QByteArray out, err;
    if (runPython(QString::fromUtf8(script), {path}, &out, &err) != 0)
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": " << err.toStdString();
    return QJsonDocument::fromJson(out).object();
}

// The text of a PDF as pdftotext lays it out, pages separated by form feeds.
inline QString pdfText(const QString& path)
{
    checkPdfStructure(path);
    QByteArray out, err;
    if (runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &out, &err) != 0)
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString() << ": " << err.toStdString();
    return QString::fromUtf8(out);
}

// A word of a PDF as pdftotext -bbox places it: its page (from 1) and box in points from the
// page's top-left corner.
struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

inline std::vector<PdfWord> pdfWords(const QString& path)
{
    checkPdfStructure(path);
    QByteArray html, err;
    if (runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, &html, &err) != 0)
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString() << ": " << err.toStdString();
    std::vector<PdfWord> words;
    int page = 0;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), text});
    }
    return words;
}

// Points in a centimetre and in a millimetre.
inline double pointsOf(double cm) { return cm / 2.54 * 72.0; }
constexpr double kPointsPerMm = 72.0 / 25.4;

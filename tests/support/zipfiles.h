#pragma once
// Small zip packages written part by part, for damaged and hostile workbooks.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

using ZipParts = std::vector<std::pair<QString, QByteArray>>;

// Writes the parts (deflated) into a new zip file; false when it cannot.
bool writeZip(const QString& path, const ZipParts& parts);

// The parts of a minimal workbook whose first sheet holds `sheetData` (the element's content).
ZipParts minimalWorkbook(const QByteArray& sheetData, const QByteArray& sharedStrings = QByteArray(), const QByteArray& styles = QByteArray());

/*
 * Writes a one-sheet .xlsx workbook through libxlsxwriter in constant-memory mode into a hidden
 * temporary file in the target folder, which close then renames over the chosen path. open
 * reserves that file and creates the book. format turns a CellFormat into an index that the write
 * calls take. writeNumber, writeText, writeDate, write and merge reject rows that go backwards,
 * write the cell and record a fitted width for its column. close applies widths, writes and
 * renames, while discard (run by open and the destructor) frees an unfinished book and deletes its
 * temporary file.
 */
#include "platform/spreadsheet/xlsxwriter.h"
#include "base/values.h"

#include "base/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <sys/stat.h>
#include <vector>
#include <xlsxwriter.h>

namespace xlsx {

double excelSerial(const QDate& date)
{
    // Counting days from 1899-12-30 gives the spreadsheet serials for dates from March 1900 on,
    // e.g. 2000-01-01 → 36526.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - epoch);
}

double excelSerial(const QDateTime& dateTime)
{
    const QTime t = dateTime.time();
    // The time of day becomes a fraction of a day taken from the wall-clock time, so 2000-01-01
    // 12:00 → 36526.5.
    return excelSerial(dateTime.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

QString withXlsxExtension(const QString& name)
{
    // Case-insensitive, so "Informe.XLSX" is kept as is and "Informe" becomes "Informe.xlsx".
    return name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".xlsx");
}

namespace {

// How a number format shows numbers: grouping and decimals of its first section.
struct NumberShape {
    bool grouping = false;
    int decimals = -1; // -1: as many as the number has (no format)
};

// Only the first section (positives) is read. "#,##0.00;-#,##0.00" gives grouping and 2 decimals,
// "0%" gives 0 decimals, and a format with no 0 or # (e.g. "General") keeps decimals at -1.
NumberShape shapeOf(const QString& numberFormat)
{
    NumberShape s;
    const QString first = numberFormat.section(u';', 0, 0);
    if (!first.contains(u'0') && !first.contains(u'#'))
        return s;
    s.grouping = first.contains(u',');
    const qsizetype dot = first.indexOf(u'.');
    s.decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i)
            ++s.decimals;
    return s;
}

// The characters a number takes in a format, counted without formatting it.
int numberChars(double value, const NumberShape& s)
{
    if (s.decimals < 0)
        return int(QString::number(value, 'g', 15).size());
    const double a = std::fabs(value);
    // Values below 1 count one integer digit. For 1234567.891 in "#,##0.00": 7 digits + 2
    // separators + 3 for ".89" = 12, the length of "1,234,567.89".
    int digits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    int n = digits + (s.grouping ? (digits - 1) / 3 : 0) + (s.decimals > 0 ? s.decimals + 1 : 0);
    return n + (value < 0 ? 2 : 0);
}

// The characters a date takes: the pattern's own length without literals and locale tags.
int dateChars(const QString& numberFormat)
{
    QString f = numberFormat.section(u';', 0, 0);
    static const QRegularExpression tags(QStringLiteral("\\[[^\\]]*\\]|\"[^\"]*\"|[\\\\@_*]"));
    f.remove(tags);
    int n = int(f.size());
    if (f.contains(QStringLiteral("mmm"), Qt::CaseInsensitive) && !f.contains(QStringLiteral("mmmm"), Qt::CaseInsensitive))
        n += 0; // "mmm" shows three letters
    // Eight is the floor, so "hh:mm" counts 8 and "dd/mm/yyyy" counts 10.
    return std::max(n, 8);
}

lxw_format_alignments alignmentOf(Qt::Alignment a)
{
    // Centre is tested first, so it wins over left or right. Alignments with none of the three
    // flags keep the default.
    if (a & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    if (a & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (a & Qt::AlignLeft)
        return LXW_ALIGN_LEFT;
    return LXW_ALIGN_NONE;
}

// Packs the 8-bit channels as 0xRRGGBB; alpha is dropped.
lxw_color_t rgbOf(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

} // namespace

struct Writer::Impl {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    QString finalPath;
    QString tempPath;
    // The encoded paths are members rather than locals so the pointers given to workbook_new_opt
    // stay valid while the book is open; close also uses tempUtf8.
    QByteArray tempUtf8;
    QByteArray tmpDir;
    // shapes runs in step with formats, so shapes[i] belongs to formats[i]; widths and fixedWidths
    // are indexed by column.
    std::vector<std::pair<CellFormat, lxw_format*>> formats;
    std::vector<NumberShape> shapes; // per format
    std::vector<double> widths;       // fitted, in characters
    std::vector<double> fixedWidths;  // set by the caller, < 0 when none
    int defaultDateFormat = -1;
};

Writer::Writer() : d(std::make_unique<Impl>()) {}

Writer::~Writer() { discard(); }

bool Writer::open(const QString& path, const QString& sheetName)
{
    // Reopening drops any unfinished book and its temporary file first. Setting lastRow_ to -1
    // lets the first write be row 0.
    discard();
    error_.clear();
    lastRow_ = -1;
    d->finalPath = QFileInfo(path).absoluteFilePath();
    const QFileInfo target(d->finalPath);
    if (!target.dir().exists()) {
        error_ = QStringLiteral("No existe la carpeta \"%1\".").arg(QDir::toNativeSeparators(target.absolutePath()));
        return false;
    }
    // A name of our own in the chosen folder, so the last step is one rename on the same disk.
    QTemporaryFile reserve(target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.completeBaseName())));
    // The reserved file must outlive reserve. The book is written over it by name, and discard
    // deletes it on failure.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        error_ = QStringLiteral("No se puede escribir en la carpeta \"%1\": %2")
                     .arg(QDir::toNativeSeparators(target.absolutePath()), reserve.errorString());
        return false;
    }
    d->tempPath = reserve.fileName();
    reserve.close();
    d->tempUtf8 = QFile::encodeName(d->tempPath);
    d->tmpDir = QFile::encodeName(QDir::tempPath());

    lxw_workbook_options options{};
    // In constant-memory mode rows are flushed as they are written, which is why check refuses to
    // go back to an earlier row.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpDir.data();
    options.use_zip64 = LXW_FALSE;
    d->book = workbook_new_opt(d->tempUtf8.constData(), &options);
    if (d->book)
        d->sheet = workbook_add_worksheet(d->book, sheetName.toUtf8().constData());
    if (!d->book || !d->sheet) {
        error_ = QStringLiteral("No se pudo crear el libro \"%1\".").arg(QDir::toNativeSeparators(d->finalPath));
        discard();
        return false;
    }
    return true;
}

int Writer::format(const CellFormat& f)
{
    // An equal format returns its existing index, so repeated calls add nothing to the book.
    // Without a book the result is -1, which the writers treat as the default style.
    for (std::size_t i = 0; i < d->formats.size(); ++i)
        if (d->formats[i].first == f)
            return int(i);
    if (!d->book)
        return -1;
    lxw_format* x = workbook_add_format(d->book);
    if (f.bold)
        format_set_bold(x);
    if (!f.numberFormat.isEmpty())
        format_set_num_format(x, f.numberFormat.toUtf8().constData());
    if (const auto a = alignmentOf(f.align); a != LXW_ALIGN_NONE)
        format_set_align(x, a);
    if (f.wrap)
        format_set_text_wrap(x);
    if (f.fontColor.isValid())
        format_set_font_color(x, rgbOf(f.fontColor));
    if (f.background.isValid()) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, rgbOf(f.background));
    }
    d->formats.emplace_back(f, x);
    d->shapes.push_back(shapeOf(f.numberFormat));
    return int(d->formats.size() - 1);
}

bool Writer::check(int row, int column)
{
    if (!d->sheet) {
        error_ = QStringLiteral("El libro no está abierto.");
        return false;
    }
    // Row and column arrive 0-based, while messages show them 1-based.
    if (row >= maxRows) {
        error_ = QStringLiteral("Una hoja de cálculo admite a lo sumo 1,048,576 filas; los datos no caben en una hoja.");
        return false;
    }
    if (column < 0 || column >= maxColumns || row < 0) {
        error_ = QStringLiteral("La celda (%1, %2) está fuera de la hoja.").arg(row + 1).arg(column + 1);
        return false;
    }
    // An equal row passes, so the cells of one row can be written in any column order; lastRow_
    // only advances on success.
    if (row < lastRow_) {
        error_ = QStringLiteral("Las filas se escriben en orden: la fila %1 ya fue escrita.").arg(row + 1);
        return false;
    }
    lastRow_ = row;
    return true;
}

void Writer::measure(int column, int chars, bool bold)
{
    if (column >= int(d->widths.size()))
        d->widths.resize(column + 1, 0.0);
    // Ten plain characters → 12.0, bold → 13.0. A column's width only grows.
    const double w = chars * (bold ? 1.15 : 1.05) + 1.5;
    if (w > d->widths[column])
        d->widths[column] = w;
}

static lxw_format* handle(const std::vector<std::pair<CellFormat, lxw_format*>>& formats, int f)
{
    // An unknown index gives null, which means the library's default format.
    return f >= 0 && f < int(formats.size()) ? formats[f].second : nullptr;
}

bool Writer::writeNumber(int row, int column, double value, int format)
{
    if (!check(row, column))
        return false;
    // A spreadsheet cell cannot hold NaN or infinity, so these are written as 0.
    if (!std::isfinite(value))
        value = 0;
    worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), value, handle(d->formats, format));
    const bool known = format >= 0 && format < int(d->formats.size());
    measure(column, numberChars(value, known ? d->shapes[format] : NumberShape{}), known && d->formats[format].first.bold);
    return true;
}

bool Writer::writeText(int row, int column, const QString& text, int format)
{
    if (!check(row, column))
        return false;
    lxw_format* x = handle(d->formats, format);
    // Empty text writes nothing unless it has a format, in which case a blank cell carries the
    // style (e.g. a background). Empty text is never measured.
    if (text.isEmpty()) {
        if (x)
            worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(column), x);
        return true;
    }
    worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), x);
    const bool bold = format >= 0 && format < int(d->formats.size()) && d->formats[format].first.bold;
    int longest = 0;
    // Width follows the longest line, so "ab\ncdef" counts 4.
    for (const auto& line : QStringView(text).split(u'\n'))
        longest = std::max(longest, int(line.size()));
    measure(column, longest, bold);
    return true;
}

bool Writer::writeDate(int row, int column, const QDateTime& value, int format)
{
    if (!value.isValid())
        return writeText(row, column, QString(), format);
    const CellFormat* f = format >= 0 && format < int(d->formats.size()) ? &d->formats[format].first : nullptr;
    // Without a number format the value would show as a bare serial. A copy of the caller's format
    // gets a date pattern, date-only at midnight, and format() reuses it for later dates.
    if (!f || f->numberFormat.isEmpty()) {
        // a date needs a date format to read as a date
        CellFormat dated = f ? *f : CellFormat{};
        dated.numberFormat = value.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        format = this->format(dated);
        f = &d->formats[format].first;
    }
    if (!check(row, column))
        return false;
    worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), excelSerial(value), handle(d->formats, format));
    measure(column, dateChars(f->numberFormat), f->bold);
    return true;
}

// True only for ASCII digits with an optional leading minus and more than 15 digits, e.g.
// "1234567890123456". "12.5", "-123" and "" give false.
bool shownWholeNeedsText(const QString& shown)
{
    qsizetype digits = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].isDigit() && shown[i].unicode() < 128)
            ++digits;
        else if (!(i == 0 && shown[i] == u'-'))
            return false;
    }
    return digits > 15;
}

bool Writer::write(int row, int column, const QVariant& value, int format)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Integers too large to keep every digit as a number are written as their decimal text
        // instead.
        if (wholeNeedsText(value.toLongLong()))
            return writeText(row, column, QString::number(value.toLongLong()), format);
        return writeNumber(row, column, value.toDouble(), format);
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        if (value.toULongLong() > quint64(largestExactWhole))
            return writeText(row, column, QString::number(value.toULongLong()), format);
        return writeNumber(row, column, value.toDouble(), format);
    case QMetaType::QDate:
        // startOfDay yields midnight, so a plain date gets the date-only pattern when no format is
        // given.
        return writeDate(row, column, value.toDate().startOfDay(), format);
    case QMetaType::QDateTime:
        return writeDate(row, column, value.toDateTime(), format);
    case QMetaType::Bool:
        // Booleans become the words "Sí" and "No", not TRUE/FALSE.
        return writeText(row, column, value.toBool() ? QStringLiteral("Sí") : QStringLiteral("No"), format);
    default:
        if (isNumberValue(value)) // the other widths: exact in a double
            return writeNumber(row, column, value.toDouble(), format);
        return writeText(row, column, value.isNull() ? QString() : value.toString(), format);
    }
}

bool Writer::merge(int row, int c1, int c2, const QVariant& value, int format)
{
    if (c2 < c1)
        std::swap(c1, c2);
    // Checking c2 covers the row order and the rightmost column; the later write checks the same
    // row again, which passes because it equals lastRow_.
    if (!check(row, c2))
        return false;
    lxw_format* x = handle(d->formats, format);
    worksheet_merge_range(d->sheet, lxw_row_t(row), lxw_col_t(c1), lxw_row_t(row), lxw_col_t(c2), "", x);
    // the value goes in the first cell; the merge spans several columns, so it does not widen the first one
    const std::vector<double> keep = d->widths;
    const bool ok = write(row, c1, value, format);
    d->widths = keep;
    return ok;
}

void Writer::setColumnWidth(int column, double width)
{
    if (column < 0)
        return;
    // Unset columns are filled with -1. A caller width of 0 or less than 0 differs in close: 0
    // leaves the default width, while a negative value uses the fitted one.
    if (column >= int(d->fixedWidths.size()))
        d->fixedWidths.resize(column + 1, -1.0);
    d->fixedWidths[column] = width;
}

bool Writer::close()
{
    if (!d->book) {
        // An earlier message, e.g. from a failed open, is kept rather than overwritten.
        if (error_.isEmpty())
            error_ = QStringLiteral("El libro no está abierto.");
        return false;
    }
    const int columns = int(std::max(d->widths.size(), d->fixedWidths.size()));
    for (int c = 0; c < columns; ++c) {
        double w = c < int(d->fixedWidths.size()) ? d->fixedWidths[c] : -1.0;
        if (w < 0 && c < int(d->widths.size()) && d->widths[c] > 0)
            w = std::min(d->widths[c], 100.0);
        if (w > 0)
            worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), w, nullptr);
    }
    const lxw_error e = workbook_close(d->book);
    // workbook_close has already freed the book, so the pointers are cleared before discard can
    // run.
    d->book = nullptr;
    d->sheet = nullptr;
    if (e != LXW_NO_ERROR) {
        error_ = QStringLiteral("No se pudo escribir el libro \"%1\": %2")
                     .arg(QDir::toNativeSeparators(d->finalPath), QString::fromUtf8(lxw_strerror(e)));
        discard();
        return false;
    }
    // the temporary file was made readable by its owner only; the workbook is a file like any the
    // user saves, readable as the user's file-creation mask allows
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(d->tempUtf8.constData(), 0666 & ~mask);
    // rename(2) replaces an older file of the same name in one step
    if (std::rename(d->tempUtf8.constData(), QFile::encodeName(d->finalPath).constData()) != 0) {
        error_ = QStringLiteral("No se pudo guardar el libro como \"%1\": %2")
                     .arg(QDir::toNativeSeparators(d->finalPath), QString::fromLocal8Bit(std::strerror(errno)));
        discard();
        return false;
    }
    // With the path cleared, a later discard or the destructor will not try to remove the saved
    // workbook.
    d->tempPath.clear();
    d->formats.clear();
    d->shapes.clear();
    d->widths.clear();
    d->fixedWidths.clear();
    return true;
}

void Writer::discard()
{
    if (d->book) {
        // Because the destructor calls discard, a Writer dropped without close leaves neither a
        // workbook nor a temporary file behind.
        lxw_workbook_free(d->book); // frees without writing anything

        d->book = nullptr;
        d->sheet = nullptr;
    }
    if (!d->tempPath.isEmpty()) {
        QFile::remove(d->tempPath);
        d->tempPath.clear();
    }
    d->formats.clear();
    d->shapes.clear();
    d->widths.clear();
    d->fixedWidths.clear();
}

} // namespace xlsx

// Number formats of spreadsheet cells: any format code shows any number as some text.
#include "platform/spreadsheet/xlsxnumfmt.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first eight bytes become the number to format; an input shorter than that leaves nothing
    // to do.
    if (size < 8)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    // The remaining bytes, cut to at most 200, are read as UTF-8 to form the format code.
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 8), qsizetype(std::min<std::size_t>(size - 8, 200)));
    xlsx::formatValue(value, code, false);
    xlsx::formatValue(value, code, true);
    // fmod keeps the sign and brings any finite value below a million in size, so the same code
    // also meets a moderate number; for example, 1234567.5 becomes 234567.5.
    xlsx::formatValue(std::fmod(value, 1e6), code, false);
    xlsx::isDateFormat(code);
    xlsx::formatText(QStringLiteral("texto"), code);
    QDateTime dt;
    xlsx::serialToDateTime(value, false, &dt);
    return 0;
}

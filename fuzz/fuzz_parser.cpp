// The command parser on any text: it parses or says why not, never more.
#include "companydb/parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto call = cdb::parseCall(text, &error);
    if (call) {
        // every parameter found reads back by its name
        for (const auto& p : call->params)
            if (!call->find(p.first))
                __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap(); // a refusal always says why
    }
    qsizetype pos = 0;
    QVariant value;
    cdb::parseLiteral(text, pos, &value);
    if (pos < 0 || pos > text.size())
        __builtin_trap();
    return 0;
}

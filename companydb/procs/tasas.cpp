#include "companydb/procedure.h"

namespace cdb {

void registerTasas(Registry&) {}

} // namespace cdb

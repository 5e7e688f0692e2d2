#include "companydb/procedure.h"

namespace cdb {

void registerMovimientos(Registry&) {}

} // namespace cdb

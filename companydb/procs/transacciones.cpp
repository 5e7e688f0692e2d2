#include "companydb/procedure.h"

namespace cdb {

void registerTransacciones(Registry&) {}

} // namespace cdb

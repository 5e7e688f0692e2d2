#include "companydb/procedure.h"

namespace cdb {

void registerContabilidad(Registry&) {}

} // namespace cdb

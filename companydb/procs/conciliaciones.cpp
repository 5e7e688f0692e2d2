#include "companydb/procedure.h"

namespace cdb {

void registerConciliaciones(Registry&) {}

} // namespace cdb

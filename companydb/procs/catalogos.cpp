#include "companydb/procedure.h"

namespace cdb {

void registerCatalogos(Registry&) {}

} // namespace cdb

#include "catalogue/ConnectionValues.h"

namespace tolvane {

std::string ConnectionStringFor(const std::string& database)
{
    // The database layer reads the values as they stand; it never lets
    // them reach another attribute.
    return "Server=(local); Data Source=" + database + "; Catalog=" + database + ";";
}

}  // namespace tolvane

#include "catalogue/ConnectionValues.h"

namespace tolvane {

std::string ConnectionStringFor(const std::string& database, bool trusted)
{
    // The database layer reads the values as they stand; it never lets
    // them reach another attribute.
    std::string text = "Server=(local); Data Source=" + database + "; Catalog=" + database + ";";
    if (trusted)
        text += " Trusted_Connection=Yes;";
    return text;
}

}  // namespace tolvane

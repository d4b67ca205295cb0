#include "resources/ResourceIds.h"

namespace tolvane::resources {

std::string LoadResourceString(int id)
{
    switch (id) {
    case kStringAboutBox:
        return "&About Tolvane...";
    case kStringVersion:
        return "v2.01";
    default:
        return {};
    }
}

}  // namespace tolvane::resources

#include "app/SecretText.h"

namespace tolvane {

std::string WithoutSecret(std::string text, const std::string& secret)
{
    if (secret.empty())
        return text;
    const std::string mask = kPasswordMask;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + mask.size()))
        text.replace(at, secret.size(), mask);
    return text;
}

}  // namespace tolvane

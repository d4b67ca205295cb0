#pragma once

#include <string>

namespace tolvane {

// The user's application profile: one section of key=value entries.
// Reads give the default when a key is absent.
class Profile {
public:
    virtual ~Profile() = default;

    virtual std::string GetProfileString(const std::string& key, const std::string& fallback) = 0;
    virtual int GetProfileInt(const std::string& key, int fallback) = 0;
    virtual void WriteProfileString(const std::string& key, const std::string& value) = 0;
    virtual void WriteProfileInt(const std::string& key, int value) = 0;
};

}  // namespace tolvane

#include "generator/settings/Profile.h"
#include "generator/settings/WrapperSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvane {
namespace {

class MemoryProfile : public Profile {
public:
    std::string GetProfileString(const std::string& key, const std::string& fallback) override
    {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    int GetProfileInt(const std::string& key, int fallback) override
    {
        const auto it = values.find(key);
        return it == values.end() ? fallback : std::stoi(it->second);
    }
    void WriteProfileString(const std::string& key, const std::string& value) override { values[key] = value; }
    void WriteProfileInt(const std::string& key, int value) override { values[key] = std::to_string(value); }

    std::map<std::string, std::string> values;
};

TEST(Settings, FirstRunGivesDefaultsAndWritesAllFiveKeys)
{
    MemoryProfile profile;
    {
        WrapperSettings s(&profile);
        s.LoadProfile();
        EXPECT_EQ(s.connection.m_strUserId, "");
        EXPECT_TRUE(s.request.m_bCallByName);
        s.connection.m_strPassword = "secret";
        s.SaveProfile();
    }
    const std::map<std::string, std::string> expected = {
        {"DBServer", ""}, {"UserId", ""}, {"DestPath", ""}, {"SelectedDB", ""}, {"CallByName", "1"}};
    EXPECT_EQ(profile.values, expected);
}

TEST(Settings, CallByNameIsTrueOnlyForOneAndServerIsCarriedThrough)
{
    const struct { const char* stored; bool loaded; const char* written; } cases[] = {
        {"1", true, "1"}, {"2", false, "0"}, {"0", false, "0"}, {"-1", false, "0"},
    };
    for (const auto& c : cases) {
        MemoryProfile profile;
        profile.values = {{"CallByName", c.stored}, {"DBServer", "srv\\inst"}, {"UserId", "app"},
                          {"DestPath", "/out/"}, {"SelectedDB", "Sales"}};
        {
            WrapperSettings s(&profile);
            s.LoadProfile();
            EXPECT_EQ(s.request.m_bCallByName, c.loaded) << c.stored;
            EXPECT_EQ(s.request.m_strDestPath, "/out/");
            EXPECT_EQ(s.connection.m_strSelectedDB, "Sales");
            s.connection.m_strPassword = "never-stored";
            s.SaveProfile();
        }
        EXPECT_EQ(profile.values["CallByName"], c.written) << c.stored;
        EXPECT_EQ(profile.values["DBServer"], "srv\\inst");
        for (const auto& [key, value] : profile.values)
            EXPECT_EQ(value.find("never-stored"), std::string::npos) << key;
    }
}

TEST(Settings, BuildingAndDestroyingTheRecordNeitherLoadsNorSaves)
{
    MemoryProfile profile;
    profile.values = {{"UserId", "app"}, {"CallByName", "1"}};
    {
        WrapperSettings s(&profile);
        EXPECT_EQ(s.connection.m_strUserId, "");
        s.connection.m_strUserId = "changed";
    }
    EXPECT_EQ(profile.values, (std::map<std::string, std::string>{{"UserId", "app"}, {"CallByName", "1"}}));
}

TEST(Settings, WithoutAProfileNothingIsLoadedOrSaved)
{
    WrapperSettings s(nullptr);
    EXPECT_FALSE(s.request.m_bCallByName);
    s.SaveProfile();
}

}  // namespace
}  // namespace tolvane

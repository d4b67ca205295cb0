#include "catalogue/ProjectFile.h"
#include "platform/FileNames.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolvane {

namespace {

using json = nlohmann::ordered_json;

enum class Kind { Text, TextList };

struct KeyRule {
    const char* key;
    Kind kind;
};

const KeyRule kKeys[] = {
    {"dsn", Kind::Text},         {"login", Kind::Text},     {"passwordEnv", Kind::Text},
    {"catalogue", Kind::Text},   {"out", Kind::Text},       {"callStyle", Kind::Text},
    {"include", Kind::TextList}, {"exclude", Kind::TextList}, {"owners", Kind::TextList},
};

const KeyRule* RuleFor(const std::string& key)
{
    for (const KeyRule& rule : kKeys) {
        if (key == rule.key)
            return &rule;
    }
    return nullptr;
}

// The parser's own words without its exception prefix ("[json.exception.parse_error.101] ").
std::string ParserMessage(const json::exception& e)
{
    std::string what = e.what();
    const std::size_t close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    return what;
}

// Joined as text, so that the folder keeps the separator the user wrote.
std::string RelativeTo(const std::string& folder, const std::string& path)
{
    if (folder.empty() || path.empty() || PathFromUtf8(path).has_root_path())
        return path;
    return folder + path;
}

}  // namespace

const std::vector<std::string>& ProjectFileKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        for (const KeyRule& rule : kKeys)
            names.push_back(rule.key);
        return names;
    }();
    return keys;
}

ProjectSettings ReadProjectFile(const std::string& path)
{
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file || std::filesystem::is_directory(PathFromUtf8(path)))
        throw ProjectFileError(path + ": cannot be read");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw ProjectFileError(path + ": cannot be read");

    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw ProjectFileError(path + ": " + ParserMessage(e));
    }
    const auto fail = [&](const std::string& message) { return ProjectFileError(path + ": " + message); };
    if (!root.is_object())
        throw fail("the top level must be an object");

    ProjectSettings settings;
    for (const auto& [key, value] : root.items()) {
        if (key == "password")
            throw fail("password is not kept in a project file; name its environment variable with passwordEnv");
        const KeyRule* rule = RuleFor(key);
        if (!rule)
            throw fail(key + " is not a key of a project file");
        if (rule->kind == Kind::Text) {
            if (!value.is_string())
                throw fail(key + " must be a text");
            const std::string v = value.get<std::string>();
            if (key == "dsn") settings.dsn = v;
            else if (key == "login") settings.login = v;
            else if (key == "passwordEnv") settings.passwordEnv = v;
            else if (key == "catalogue") settings.catalogue = v;
            else if (key == "out") settings.out = v;
            else settings.callStyle = v;
            continue;
        }
        if (!value.is_array())
            throw fail(key + " must be a list of texts");
        std::vector<std::string> items;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                throw fail(key + "[" + std::to_string(i) + "] must be a text");
            items.push_back(value[i].get<std::string>());
        }
        if (key == "include") settings.include = items;
        else if (key == "exclude") settings.exclude = items;
        else settings.owners = items;
    }

    if (settings.callStyle && *settings.callStyle != "name" && *settings.callStyle != "index")
        throw fail("callStyle must be \"name\" or \"index\"");
    if (settings.dsn && settings.catalogue)
        throw fail("give either dsn or catalogue, not both");

    const std::string folder = FolderPart(path);
    if (settings.catalogue && *settings.catalogue != "-")
        settings.catalogue = RelativeTo(folder, *settings.catalogue);
    if (settings.out)
        settings.out = RelativeTo(folder, *settings.out);
    return settings;
}

}  // namespace tolvane

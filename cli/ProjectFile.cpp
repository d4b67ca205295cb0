#include "cli/ProjectFile.h"

#include "catalogue/JsonReading.h"
#include "platform/FileNames.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace tolvane {

namespace {

enum class Kind { Text, TextList, Flag, Columns, Sets, Names };

using Text = std::optional<std::string> ProjectSettings::*;
using Flag = std::optional<bool> ProjectSettings::*;
using TextList = std::optional<std::vector<std::string>> ProjectSettings::*;

// Each key, what it holds and where it goes.
struct KeyRule {
    const char* key;
    Kind kind;
    Text text = nullptr;
    Flag flag = nullptr;
    TextList list = nullptr;
};

const KeyRule kKeys[] = {
    {"dsn", Kind::Text, &ProjectSettings::dsn},
    {"server", Kind::Text, &ProjectSettings::server},
    {"database", Kind::Text, &ProjectSettings::database},
    {"driver", Kind::Text, &ProjectSettings::driver},
    {"encrypt", Kind::Text, &ProjectSettings::encrypt},
    {"trustServerCertificate", Kind::Flag, nullptr, &ProjectSettings::trustServerCertificate},
    {"caFile", Kind::Text, &ProjectSettings::caFile},
    {"authentication", Kind::Text, &ProjectSettings::authentication},
    {"login", Kind::Text, &ProjectSettings::login},
    {"passwordEnv", Kind::Text, &ProjectSettings::passwordEnv},
    {"catalogue", Kind::Text, &ProjectSettings::catalogue},
    {"out", Kind::Text, &ProjectSettings::out},
    {"callStyle", Kind::Text, &ProjectSettings::callStyle},
    {"include", Kind::TextList, nullptr, nullptr, &ProjectSettings::include},
    {"exclude", Kind::TextList, nullptr, nullptr, &ProjectSettings::exclude},
    {"owners", Kind::TextList, nullptr, nullptr, &ProjectSettings::owners},
    {"trusted", Kind::Flag, nullptr, &ProjectSettings::trusted},
    {"resultColumns", Kind::Columns},
    {"resultSets", Kind::Sets},
    {"outputParameters", Kind::Text, &ProjectSettings::outputParameters},
    {"names", Kind::Names},
};

// Depths inside "resultColumns": its object, a procedure's list, a column.
constexpr int kColumnsObject = 10;
constexpr int kColumnList = 11;
constexpr int kColumn = 12;
// Inside "resultSets": its object, a procedure's list of sets, a set, a column.
constexpr int kSetsObject = 30;
constexpr int kSetList = 31;
constexpr int kSet = 32;
constexpr int kSetColumn = 33;
// Depths inside "names": its object, the list of stripPrefixes.
constexpr int kNamesObject = 20;
constexpr int kPrefixList = 21;

const KeyRule* RuleFor(const std::string& key)
{
    for (const KeyRule& rule : kKeys) {
        if (key == rule.key)
            return &rule;
    }
    return nullptr;
}

// A text of the file goes to names, paths and the environment, where a NUL would end it early.
std::string CheckedText(const std::string& where, const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        throw std::invalid_argument(where + " must not contain a NUL character");
    return text;
}

// Reads the top-level object as events: each key's value a text or a list of texts.
class ProjectReader : public JsonEvents {
public:
    explicit ProjectReader(ProjectSettings& settings) : m_settings(settings) {}

    bool null() override { return Other(); }
    bool boolean(bool v) override
    {
        if (m_depth != 1 || m_rule->kind != Kind::Flag)
            return Other();
        m_settings.*(m_rule->flag) = v;
        return true;
    }
    bool number_integer(number_integer_t v) override
    {
        return InColumn() && m_strField == "size" ? ColumnField(std::to_string(v)) : Other();
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        return InColumn() && m_strField == "size" ? ColumnField(std::to_string(v)) : Other();
    }
    bool number_float(number_float_t, const string_t&) override { return Other(); }
    bool binary(binary_t&) override { return Other(); }

    bool string(string_t& v) override
    {
        if (InColumn())
            return Guarded([&] { ColumnField(CheckedText(ColumnName() + "." + m_strField, v)); });
        if (m_depth == kPrefixList)
            return Guarded([&] { m_items.push_back(CheckedText(PrefixName(), v)); });
        if (m_depth == 0 || (m_depth == 1 && m_rule->kind != Kind::Text) || m_depth > 2)
            return Other();
        return Guarded([&] {
            if (m_depth == 2) {
                m_items.push_back(CheckedText(ItemName(), v));
                return;
            }
            m_settings.*(m_rule->text) = CheckedText(m_strKey, v);
        });
    }

    bool start_object(std::size_t) override
    {
        if (m_depth == 1 && m_rule->kind == Kind::Columns) {
            m_depth = kColumnsObject;
            return true;
        }
        if (m_depth == 1 && m_rule->kind == Kind::Sets) {
            m_depth = kSetsObject;
            return true;
        }
        if (m_depth == 1 && m_rule->kind == Kind::Names) {
            m_depth = kNamesObject;
            return true;
        }
        if (m_depth == kColumnList) {
            m_depth = kColumn;
            m_settings.resultColumns.back().second.emplace_back();
            return true;
        }
        if (m_depth == kSet) {
            m_depth = kSetColumn;
            m_settings.resultSets.back().second.back().emplace_back();
            return true;
        }
        if (m_depth != 0)
            return Other();
        m_depth = 1;
        return true;
    }

    bool key(string_t& k) override
    {
        if (m_depth == kColumnsObject || m_depth == kSetsObject) {
            m_strProcedure = CheckedTextOrEmpty(k);
            if (m_strProcedure.empty())
                return Fail(m_strKey + " must name each procedure");
            return true;
        }
        if (m_depth == kNamesObject) {
            if (k != "stripPrefixes")
                return Fail("names." + k + " is not a key of names (stripPrefixes)");
            return true;
        }
        if (InColumn()) {
            if (k != "name" && k != "type" && k != "size")
                return Fail(ColumnName() + "." + k + " is not a key of a column (name, type, size)");
            m_strField = k;
            return true;
        }
        if (k == "password")
            return Fail("password is not kept in a project file; name its environment variable with passwordEnv");
        m_rule = RuleFor(k);
        if (!m_rule)
            return Fail(k + " is not a key of a project file");
        m_strKey = k;
        return true;
    }

    bool end_object() override
    {
        m_depth = m_depth == kColumn      ? kColumnList
                  : m_depth == kSetColumn ? kSet
                  : m_depth == kColumnsObject || m_depth == kSetsObject || m_depth == kNamesObject ? 1
                                                                                                     : 0;
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_depth == kColumnsObject) {
            m_settings.resultColumns.push_back({m_strProcedure, {}});
            m_depth = kColumnList;
            return true;
        }
        if (m_depth == kSetsObject) {
            m_settings.resultSets.push_back({m_strProcedure, {}});
            m_depth = kSetList;
            return true;
        }
        if (m_depth == kSetList) {
            m_settings.resultSets.back().second.emplace_back();
            m_depth = kSet;
            return true;
        }
        if (m_depth == kNamesObject) {
            m_depth = kPrefixList;
            m_items.clear();
            return true;
        }
        if (m_depth != 1 || m_rule->kind != Kind::TextList)
            return Other();
        m_depth = 2;
        m_items.clear();
        return true;
    }

    bool end_array() override
    {
        if (m_depth == kColumnList) {
            m_depth = kColumnsObject;
            return true;
        }
        // A result set always has a column, and a procedure declared so returns a set.
        if (m_depth == kSet) {
            if (m_settings.resultSets.back().second.back().empty())
                return Fail(SetName() + " must hold at least one column");
            m_depth = kSetList;
            return true;
        }
        if (m_depth == kSetList) {
            if (m_settings.resultSets.back().second.empty())
                return Fail("resultSets." + m_strProcedure + " must list at least one result set");
            m_depth = kSetsObject;
            return true;
        }
        if (m_depth == kPrefixList) {
            m_depth = kNamesObject;
            m_settings.stripPrefixes = m_items;
            return true;
        }
        m_depth = 1;
        if (m_strKey == "include" && m_items.empty())
            return Fail("include is an empty list: leave include out to take every procedure");
        m_settings.*(m_rule->list) = m_items;
        return true;
    }

    // Syntax errors are ReadJsonEvents's to report.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    const std::string& Error() const { return m_error; }

private:
    bool InColumn() const { return m_depth == kColumn || m_depth == kSetColumn; }

    // The columns being read: a procedure's under resultColumns, or its last set's.
    std::vector<ResultColumnRow>& Columns()
    {
        return m_depth >= kSetsObject ? m_settings.resultSets.back().second.back()
                                      : m_settings.resultColumns.back().second;
    }

    std::string SetName() const
    {
        return "resultSets." + m_strProcedure + "[" +
               std::to_string(m_settings.resultSets.back().second.size() - 1) + "]";
    }

    std::string ColumnName()
    {
        const std::string list = m_depth >= kSetsObject ? SetName() : "resultColumns." + m_strProcedure;
        return list + "[" + std::to_string(Columns().size() - 1) + "]";
    }

    bool ColumnField(const std::string& text)
    {
        ResultColumnRow& column = Columns().back();
        if (m_strField == "size")
            column.size = ListedSize::OfText(text);
        else
            (m_strField == "name" ? column.name : column.type) = text;
        return true;
    }

    static std::string CheckedTextOrEmpty(const std::string& text)
    {
        return text.find('\0') == std::string::npos ? text : std::string();
    }

    // A value that is not what its place takes.
    bool Other()
    {
        if (m_depth == 0)
            return Fail("the top level must be an object");
        if (m_depth == kColumnsObject || (m_depth == 1 && m_rule->kind == Kind::Columns))
            return Fail((m_depth == 1 ? std::string("resultColumns") : "resultColumns." + m_strProcedure) +
                        (m_depth == 1 ? " must be an object that names procedures" : " must be a list of columns"));
        if (m_depth == kColumnList)
            return Fail("resultColumns." + m_strProcedure + "[" +
                        std::to_string(m_settings.resultColumns.back().second.size()) + "] must be an object");
        if (m_depth == kSetsObject || (m_depth == 1 && m_rule->kind == Kind::Sets))
            return Fail(m_depth == 1 ? std::string("resultSets must be an object that names procedures")
                                     : "resultSets." + m_strProcedure + " must be a list of result sets");
        if (m_depth == kSetList)
            return Fail("resultSets." + m_strProcedure + "[" +
                        std::to_string(m_settings.resultSets.back().second.size()) + "] must be a list of columns");
        if (m_depth == kSet)
            return Fail(SetName() + "[" + std::to_string(Columns().size()) + "] must be an object");
        if (InColumn())
            return Fail(ColumnName() + "." + m_strField + (m_strField == "size" ? " must be a text or an integer"
                                                                               : " must be a text"));
        if (m_depth == 1 && m_rule->kind == Kind::Names)
            return Fail("names must be an object");
        if (m_depth == kNamesObject)
            return Fail("names.stripPrefixes must be a list of texts");
        if (m_depth == kPrefixList)
            return Fail(PrefixName() + " must be a text");
        if (m_depth == 2)
            return Fail(ItemName() + " must be a text");
        if (m_rule->kind == Kind::Flag)
            return Fail(m_strKey + " must be true or false");
        return Fail(m_strKey + (m_rule->kind == Kind::Text ? " must be a text" : " must be a list of texts"));
    }

    std::string ItemName() const { return m_strKey + "[" + std::to_string(m_items.size()) + "]"; }
    std::string PrefixName() const { return "names.stripPrefixes[" + std::to_string(m_items.size()) + "]"; }

    template <typename Store>
    bool Guarded(Store store)
    {
        try {
            store();
        } catch (const std::invalid_argument& e) {
            return Fail(e.what());
        }
        return true;
    }

    bool Fail(const std::string& message)
    {
        m_error = message;
        return false;
    }

    ProjectSettings& m_settings;
    int m_depth = 0;  // 0 the top, 1 in the object, 2 in a list
    const KeyRule* m_rule = nullptr;
    std::string m_strKey;
    std::string m_strProcedure;  // the key inside resultColumns or resultSets
    std::string m_strField;      // the key inside a declared column
    std::vector<std::string> m_items;
    std::string m_error;
};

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
    std::error_code error;
    std::FILE* file = std::filesystem::is_directory(PathFromUtf8(path), error) ? nullptr : OpenFile(path, "rb");
    if (!file)
        throw ProjectFileError(path + ": cannot be read");
    ProjectSettings settings;
    settings.file = path;
    ProjectReader reader(settings);
    const JsonReading reading = ReadJsonEvents(file, nullptr, reader);
    std::fclose(file);
    const auto fail = [&](const std::string& message) { return ProjectFileError(path + ": " + message); };
    if (reading.unreadable)
        throw fail("cannot be read");
    if (!reading.complete)
        throw fail(reading.error.empty() ? reader.Error() : reading.error);

    if (settings.callStyle && *settings.callStyle != "name" && *settings.callStyle != "index")
        throw fail("callStyle must be \"name\" or \"index\"");
    if (settings.outputParameters && *settings.outputParameters != "output" &&
        *settings.outputParameters != "inputOutput")
        throw fail("outputParameters must be \"output\" or \"inputOutput\"");
    if (settings.stripPrefixes) {
        for (std::size_t i = 0; i < settings.stripPrefixes->size(); ++i) {
            if ((*settings.stripPrefixes)[i].empty())
                throw fail("names.stripPrefixes[" + std::to_string(i) + "] is empty: a prefix removes at least one character");
        }
    }
    if (settings.dsn && settings.catalogue)
        throw fail("give either dsn or catalogue, not both");
    if (settings.server && (settings.dsn || settings.catalogue))
        throw fail("give one of server, dsn and catalogue");
    if (settings.database && settings.dsn)
        throw fail("database goes with server or catalogue: a data source names its own");
    if (settings.encrypt && *settings.encrypt != "optional" && *settings.encrypt != "mandatory" &&
        *settings.encrypt != "strict")
        throw fail("encrypt must be \"optional\", \"mandatory\" or \"strict\"");
    if (settings.trusted.value_or(false) && (settings.login || settings.passwordEnv))
        throw fail("trusted logs in with the Windows account: give no login or passwordEnv with it");
    if (settings.out && settings.out->empty())
        throw fail("out must name a folder (without out the files go to the current folder)");

    const std::string folder = FolderPart(path);
    if (settings.catalogue && *settings.catalogue != "-")
        settings.catalogue = RelativeTo(folder, *settings.catalogue);
    if (settings.out)
        settings.out = RelativeTo(folder, *settings.out);
    if (settings.caFile && *settings.caFile != "system")
        settings.caFile = RelativeTo(folder, *settings.caFile);
    return settings;
}

}  // namespace tolvane

#include "catalogue/CatalogueFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <vector>

namespace tolvane {

namespace {

using json = nlohmann::json;

// Where a value of the file belongs.
enum class Slot {
    Top, Root, Database, Login, Procedures, Procedure, ProcName, Parameters, Parameter,
    ResultColumns, ResultColumn, Text, Size, OdbcType, Ignored
};

// Reads the file as a stream of events, keeping one procedure at a time.
class CatalogueReader : public nlohmann::json_sax<json> {
public:
    using Visit = std::function<bool(const ProcedureDescriptionRecord&)>;

    CatalogueReader(CatalogueIndex& index, const Visit* visit) : m_index(index), m_visit(visit)
    {
        m_frames.push_back({Slot::Top, -1, {}});
    }

    bool null() override { return Scalar(Value::Null, {}); }
    bool boolean(bool) override { return Scalar(Value::Other, {}); }
    bool number_integer(number_integer_t v) override { return Integer(static_cast<long long>(v)); }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v > static_cast<number_unsigned_t>(INT64_MAX))
            return Scalar(Value::Other, {});
        return Integer(static_cast<long long>(v));
    }
    bool number_float(number_float_t, const string_t&) override { return Scalar(Value::Other, {}); }
    bool string(string_t& v) override { return Scalar(Value::String, v); }
    bool binary(binary_t&) override { return Scalar(Value::Other, {}); }

    bool start_object(std::size_t) override
    {
        const Slot slot = NextSlot();
        if (m_skipDepth > 0 || slot == Slot::Ignored) {
            ++m_skipDepth;
            return true;
        }
        switch (slot) {
        case Slot::Top: m_frames.push_back({Slot::Root, -1, {}}); return true;
        case Slot::Procedure:
            m_record = ProcedureDescriptionRecord{};
            m_frames.push_back({Slot::Procedure, -1, {}});
            return true;
        case Slot::Parameter:
            m_row = m_record.parameters.InsertItem(std::to_string(m_record.parameters.GetItemCount()));
            m_frames.push_back({Slot::Parameter, -1, {}});
            return true;
        case Slot::ResultColumn:
            m_row = m_record.resultColumns.InsertItem(std::to_string(m_record.resultColumns.GetItemCount()));
            m_frames.push_back({Slot::ResultColumn, -1, {}});
            return true;
        default: return Fail("an object");
        }
    }

    bool key(string_t& k) override
    {
        if (m_skipDepth == 0)
            m_frames.back().key = k;
        return true;
    }

    bool end_object() override
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        const Slot ended = m_frames.back().slot;
        m_frames.pop_back();
        if (ended == Slot::Procedure) {
            m_index.procedureNames.push_back(m_record.name);
            if (m_visit && *m_visit && !(*m_visit)(m_record)) {
                m_stopped = true;
                return false;
            }
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        const Slot slot = NextSlot();
        if (m_skipDepth > 0 || slot == Slot::Ignored) {
            ++m_skipDepth;
            return true;
        }
        if (slot == Slot::Procedures || slot == Slot::Parameters || slot == Slot::ResultColumns) {
            m_frames.push_back({slot, -1, {}});
            return true;
        }
        return Fail("a list");
    }

    bool end_array() override
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        m_frames.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        std::string what = ex.what();
        const std::size_t close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        m_error = what;
        return false;
    }

    const std::string& Error() const { return m_error; }
    bool Stopped() const { return m_stopped; }

private:
    enum class Value { Null, String, Integer, Other };

    struct Frame {
        Slot slot;
        int index;        // element count so far, for lists
        std::string key;  // current key, for objects
    };

    // What the next value is, from the innermost open container.
    Slot NextSlot()
    {
        if (m_skipDepth > 0)
            return Slot::Ignored;
        Frame& f = m_frames.back();
        switch (f.slot) {
        case Slot::Top: return Slot::Top;
        case Slot::Root:
            if (f.key == "database") return Slot::Database;
            if (f.key == "login") return Slot::Login;
            if (f.key == "procedures") return Slot::Procedures;
            return Slot::Ignored;
        case Slot::Procedures: ++f.index; return Slot::Procedure;
        case Slot::Parameters: ++f.index; return Slot::Parameter;
        case Slot::ResultColumns: ++f.index; return Slot::ResultColumn;
        case Slot::Procedure:
            if (f.key == "name") return Slot::ProcName;
            if (f.key == "parameters") return Slot::Parameters;
            if (f.key == "resultColumns") return Slot::ResultColumns;
            return Slot::Ignored;
        case Slot::Parameter:
            if (f.key == "name" || f.key == "direction" || f.key == "type") return Slot::Text;
            if (f.key == "size") return Slot::Size;
            if (f.key == "odbcType") return Slot::OdbcType;
            return Slot::Ignored;
        case Slot::ResultColumn:
            if (f.key == "name" || f.key == "type") return Slot::Text;
            if (f.key == "size") return Slot::Size;
            return Slot::Ignored;
        default: return Slot::Ignored;
        }
    }

    bool Integer(long long v) { return Scalar(Value::Integer, std::to_string(v), v); }

    bool Scalar(Value kind, const std::string& text, long long number = 0)
    {
        const Slot slot = NextSlot();
        if (slot == Slot::Ignored)
            return true;
        const bool element = slot == Slot::Top || slot == Slot::Procedure || slot == Slot::Parameter ||
                             slot == Slot::ResultColumn;
        if (kind == Value::Null && !element)
            return true;  // as if the field were missing
        switch (slot) {
        case Slot::Database:
        case Slot::Login:
        case Slot::ProcName:
        case Slot::Text:
            if (kind != Value::String)
                return Fail("a text");
            Store(slot, text);
            return true;
        case Slot::Size:
            if (kind != Value::String && kind != Value::Integer)
                return Fail("a text or an integer");
            Store(slot, text);
            return true;
        case Slot::OdbcType:
            if (kind != Value::Integer || number < INT32_MIN || number > INT32_MAX)
                return Fail("an integer");
            m_record.parameters.SetItemData(m_row, static_cast<long>(number));
            return true;
        case Slot::Top: return Fail("an object");
        case Slot::Procedure:
        case Slot::Parameter:
        case Slot::ResultColumn: return Fail("an object");
        default: return Fail("a list");
        }
    }

    void Store(Slot slot, const std::string& text)
    {
        const Frame& f = m_frames.back();
        if (slot == Slot::Database) m_index.database = text;
        else if (slot == Slot::Login) m_index.login = text;
        else if (slot == Slot::ProcName) m_record.name = text;
        else if (f.slot == Slot::Parameter) {
            const int column = f.key == "name" ? 1 : f.key == "direction" ? 2 : f.key == "type" ? 3 : 4;
            m_record.parameters.SetItemText(m_row, column, text);
        } else {
            const int column = f.key == "name" ? 1 : f.key == "type" ? 2 : 3;
            m_record.resultColumns.SetItemText(m_row, column, text);
        }
    }

    // The JSON path of the value being read, such as procedures[2].parameters[1].name.
    std::string Path() const
    {
        std::string path;
        for (const Frame& f : m_frames) {
            if (f.slot == Slot::Top)
                continue;
            if (f.slot == Slot::Procedures || f.slot == Slot::Parameters || f.slot == Slot::ResultColumns) {
                path += "[" + std::to_string(f.index) + "]";
            } else {
                if (!path.empty())
                    path += ".";
                path += f.key;
            }
        }
        return path.empty() ? "the top level" : path;
    }

    bool Fail(const char* expected)
    {
        m_error = Path() + " must be " + expected;
        return false;
    }

    CatalogueIndex& m_index;
    const Visit* m_visit;
    std::vector<Frame> m_frames;
    int m_skipDepth = 0;
    ProcedureDescriptionRecord m_record;
    int m_row = -1;
    std::string m_error;
    bool m_stopped = false;
};

void Parse(const std::string& path, CatalogueIndex& index, const CatalogueReader::Visit* visit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CatalogueFileError(path + ": cannot be read");
    std::vector<char> buffer(1 << 16);
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));

    CatalogueReader reader(index, visit);
    const bool ok = json::sax_parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                                    &reader);
    if (!ok && !reader.Stopped())
        throw CatalogueFileError(path + ": " + (reader.Error().empty() ? "cannot be read" : reader.Error()));
    if (in.bad())
        throw CatalogueFileError(path + ": cannot be read");
}

}  // namespace

CatalogueIndex ReadCatalogueIndex(const std::string& path)
{
    CatalogueIndex index;
    Parse(path, index, nullptr);
    return index;
}

void ForEachProcedure(const std::string& path,
                      const std::function<bool(const ProcedureDescriptionRecord&)>& visit)
{
    CatalogueIndex index;
    Parse(path, index, &visit);
}

}  // namespace tolvane

#include "catalogue/CatalogueFile.h"

#include "platform/OrderedPool.h"
#include "catalogue/JsonListSplitter.h"
#include "catalogue/JsonReading.h"
#include "platform/FilePlacement.h"
#include "platform/FolderRunLock.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace tolvane {

namespace {

using json = nlohmann::json;

// Where a value of the file belongs: a container, or a field's value.
enum class Slot {
    Top, Root, Procedures, Procedure, Parameters, Parameter, ResultColumns, FurtherResultSets, FurtherResultSet,
    ResultColumn, Field, Ignored
};

// The containers that are lists, shown by position in a JSON path.
bool IsList(Slot slot)
{
    return slot == Slot::Procedures || slot == Slot::Parameters || slot == Slot::ResultColumns ||
           slot == Slot::FurtherResultSets || slot == Slot::FurtherResultSet;
}

// What a field's value may be.
enum class Accepts { Text, TextOrInteger, Integer, Flag, List };

// Reads the file as a stream of events, keeping one procedure at a time.
class CatalogueReader : public nlohmann::json_sax<json> {
public:
    using Visit = std::function<bool(ProcedureDescription&)>;

    // Reading a whole file, or (`oneProcedure`) one object of its "procedures" list.
    CatalogueReader(CatalogueIndex& index, const Visit* visit, bool oneProcedure = false)
        : m_index(index), m_visit(visit)
    {
        m_frames.push_back({oneProcedure ? Slot::Procedures : Slot::Top, -1, {}});
    }

    bool null() override { return Scalar(Value::Null, {}); }
    bool boolean(bool v) override { return Scalar(Value::Flag, {}, v ? 1 : 0); }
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
            m_record = ProcedureDescription{};
            m_frames.push_back({Slot::Procedure, -1, {}});
            return true;
        case Slot::Parameter:
            if (m_visit)
                m_record.parameters.emplace_back();
            m_frames.push_back({Slot::Parameter, -1, {}});
            return true;
        case Slot::ResultColumn:
            // A column of the first set, or of the set after it being read.
            m_pColumns = m_frames.back().slot == Slot::ResultColumns ? &m_record.resultColumns
                                                                      : &m_record.furtherResultSets.back();
            if (m_visit)
                m_pColumns->emplace_back();
            m_frames.push_back({Slot::ResultColumn, -1, {}});
            return true;
        default: return Fail();
        }
    }

    bool key(string_t& k) override
    {
        if (m_skipDepth == 0) {
            Frame& frame = m_frames.back();
            frame.key = k;
            frame.field = FieldOf(frame.slot, k);
        }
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
            m_index.procedureNames.push_back(m_record.procedure.name);
            m_index.procedureOwners.push_back(m_record.procedure.owner);
            m_index.procedureShipped.push_back(m_record.procedure.shipped);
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
        if (slot == Slot::FurtherResultSet) {
            // Kept while checking too: its columns are placed there.
            m_record.furtherResultSets.emplace_back();
            m_frames.push_back({slot, -1, {}});
            return true;
        }
        const Field* field = m_frames.back().field;
        if (slot != Slot::Field || field->accepts != Accepts::List)
            return Fail();
        if (field->list == Slot::Procedures)
            m_index.hasProcedureList = true;
        m_frames.push_back({field->list, -1, {}});
        return true;
    }

    bool end_array() override
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        const Frame ended = m_frames.back();
        m_frames.pop_back();
        // A result set has columns; one without would get an empty record type.
        if (ended.slot == Slot::FurtherResultSet && ended.index < 0) {
            m_error = Path() + " must hold at least one column";  // the path of the set itself
            return false;
        }
        return true;
    }

    // Syntax errors are ReadJsonEvents's to report.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    const std::string& Error() const { return m_error; }
    bool Stopped() const { return m_stopped; }

private:
    enum class Value { Null, String, Integer, Flag, Other };

    // One field of the format: the object it belongs to, its key, what its
    // value may be, and where the value goes (a list: the container it opens).
    struct Field {
        Slot object;
        const char* key;
        Accepts accepts;
        void (*store)(CatalogueReader& reader, const std::string& text, long long number);
        Slot list = Slot::Ignored;
    };

    // The one table of the format's fields. A procedure's own fields are kept
    // even when only checking (the index needs them); rows only when visiting.
    static const Field* FieldOf(Slot object, const std::string& key)
    {
        using R = CatalogueReader;
        static const Field kFields[] = {
            {Slot::Root, "database", Accepts::Text, [](R& r, const std::string& t, long long) { r.m_index.database = t; }},
            {Slot::Root, "login", Accepts::Text, [](R& r, const std::string& t, long long) { r.m_index.login = t; }},
            {Slot::Root, "procedures", Accepts::List, nullptr, Slot::Procedures},
            {Slot::Procedure, "name", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.m_record.procedure.name = t; }},
            {Slot::Procedure, "owner", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.m_record.procedure.owner = t; }},
            {Slot::Procedure, "shipped", Accepts::Flag,
             [](R& r, const std::string&, long long n) { r.m_record.procedure.shipped = n != 0; }},
            {Slot::Procedure, "error", Accepts::Text, [](R& r, const std::string& t, long long) { r.m_record.error = t; }},
            {Slot::Procedure, "resultColumnsUnknown", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.m_record.resultSetNote = {true, t}; }},
            {Slot::Procedure, "parameters", Accepts::List, nullptr, Slot::Parameters},
            {Slot::Procedure, "resultColumns", Accepts::List, nullptr, Slot::ResultColumns},
            {Slot::Procedure, "furtherResultSets", Accepts::List, nullptr, Slot::FurtherResultSets},
            {Slot::Parameter, "name", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.Parameter([&](ParameterRow& p) { p.name = t; }); }},
            {Slot::Parameter, "direction", Accepts::Text,
             [](R& r, const std::string& t, long long) {
                 r.Parameter([&](ParameterRow& p) { p.direction = DirectionOfText(t); });
             }},
            {Slot::Parameter, "type", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.Parameter([&](ParameterRow& p) { p.type = t; }); }},
            {Slot::Parameter, "size", Accepts::TextOrInteger,
             [](R& r, const std::string& t, long long) {
                 r.Parameter([&](ParameterRow& p) { p.size = ListedSize::OfText(t); });
             }},
            {Slot::Parameter, "odbcType", Accepts::Integer,
             [](R& r, const std::string&, long long n) {
                 r.Parameter([&](ParameterRow& p) { p.odbcType = static_cast<long>(n); });
             }},
            {Slot::ResultColumn, "name", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.Column([&](ResultColumnRow& c) { c.name = t; }); }},
            {Slot::ResultColumn, "type", Accepts::Text,
             [](R& r, const std::string& t, long long) { r.Column([&](ResultColumnRow& c) { c.type = t; }); }},
            {Slot::ResultColumn, "size", Accepts::TextOrInteger,
             [](R& r, const std::string& t, long long) {
                 r.Column([&](ResultColumnRow& c) { c.size = ListedSize::OfText(t); });
             }},
        };
        for (const Field& field : kFields) {
            if (field.object == object && key == field.key)
                return &field;
        }
        return nullptr;
    }

    // Checking only: the rows are not kept.
    template <typename Set>
    void Parameter(Set set)
    {
        if (m_visit)
            set(m_record.parameters.back());
    }
    template <typename Set>
    void Column(Set set)
    {
        if (m_visit)
            set(m_pColumns->back());
    }

    struct Frame {
        Slot slot;
        int index;        // element count so far, for lists
        std::string key;  // current key, for objects
        const Field* field = nullptr;  // the current key's field; null for a key the format does not know
    };

    // What the next value is, from the innermost open container.
    Slot NextSlot()
    {
        if (m_skipDepth > 0)
            return Slot::Ignored;
        Frame& f = m_frames.back();
        switch (f.slot) {
        case Slot::Top: return Slot::Top;
        case Slot::Procedures: ++f.index; return Slot::Procedure;
        case Slot::Parameters: ++f.index; return Slot::Parameter;
        case Slot::ResultColumns: ++f.index; return Slot::ResultColumn;
        case Slot::FurtherResultSets: ++f.index; return Slot::FurtherResultSet;
        case Slot::FurtherResultSet: ++f.index; return Slot::ResultColumn;
        default: return f.field ? Slot::Field : Slot::Ignored;
        }
    }

    bool Integer(long long v) { return Scalar(Value::Integer, std::to_string(v), v); }

    bool Scalar(Value kind, const std::string& text, long long number = 0)
    {
        const Slot slot = NextSlot();
        if (slot == Slot::Ignored)
            return true;
        if (kind == Value::Null && slot == Slot::Field)
            return true;  // as if the field were missing
        if (slot != Slot::Field)
            return Fail();
        const Field& field = *m_frames.back().field;
        const bool accepted =
            field.accepts == Accepts::Text            ? kind == Value::String
            : field.accepts == Accepts::TextOrInteger ? kind == Value::String || kind == Value::Integer
            : field.accepts == Accepts::Flag          ? kind == Value::Flag
            : field.accepts == Accepts::Integer       ? kind == Value::Integer && number >= INT32_MIN && number <= INT32_MAX
                                                      : false;
        if (!accepted)
            return Fail();
        field.store(*this, text, number);
        return true;
    }

    // The JSON path of the value being read, such as procedures[2].parameters[1].name.
    std::string Path() const
    {
        std::string path;
        for (const Frame& f : m_frames) {
            if (f.slot == Slot::Top)
                continue;
            if (IsList(f.slot)) {
                path += '[';
                path += std::to_string(f.index);
                path += ']';
            } else {
                if (!path.empty())
                    path += ".";
                path += f.key;
            }
        }
        return path.empty() ? "the top level" : path;
    }

    // The value in hand is not what its place holds.
    bool Fail()
    {
        const Frame& f = m_frames.back();
        const bool field = f.slot != Slot::Top && !IsList(f.slot) && f.field;
        // The sets after the first are lists of columns.
        const char* expected = f.slot == Slot::FurtherResultSets ? "a list" : "an object";
        if (field) {
            switch (f.field->accepts) {
            case Accepts::Text: expected = "a text"; break;
            case Accepts::TextOrInteger: expected = "a text or an integer"; break;
            case Accepts::Integer: expected = "an integer"; break;
            case Accepts::Flag: expected = "true or false"; break;
            case Accepts::List: expected = "a list"; break;
            }
        }
        m_error = Path() + " must be " + expected;
        return false;
    }

    CatalogueIndex& m_index;
    const Visit* m_visit;
    std::vector<Frame> m_frames;
    int m_skipDepth = 0;
    ProcedureDescription m_record;
    std::vector<ResultColumnRow>* m_pColumns = nullptr;  // the set whose column is being read
    std::string m_error;
    bool m_stopped = false;
};

void Parse(std::FILE* file, std::FILE* copy, const std::string& path, CatalogueIndex& index,
           const CatalogueReader::Visit* visit)
{
    CatalogueReader reader(index, visit);
    const JsonReading reading = ReadJsonEvents(file, copy, reader);
    if (reading.unreadable)
        throw CatalogueFileError(path + ": cannot be read");
    if (reading.complete || reader.Stopped())
        return;
    const std::string& error = reading.error.empty() ? reader.Error() : reading.error;
    throw CatalogueFileError(path + ": " + (error.empty() ? "cannot be read" : error));
}

// One procedure of the list, read apart from the file.
struct ProcedurePiece {
    bool read = false;  // false: it is not a valid procedure
    ProcedureDescription description;  // only its name and owner unless the rows were asked for
};

ProcedurePiece ReadProcedurePiece(const std::string& text, bool rows)
{
    ProcedurePiece piece;
    try {
        CatalogueIndex index;
        const CatalogueReader::Visit keep = [&piece](ProcedureDescription& p) {
            piece.description = std::move(p);
            return true;
        };
        CatalogueReader reader(index, rows ? &keep : nullptr, true);
        piece.read = ReadJsonText(text, reader) && index.procedureNames.size() == 1;
        if (piece.read && !rows)
            piece.description.procedure = {index.procedureOwners[0], index.procedureNames[0],
                                           index.procedureShipped[0]};
    } catch (const std::exception&) {
        piece.read = false;  // out of memory: the file is read as a whole instead
    }
    return piece;
}

// The frame's own procedures are the empty stand-ins: only so much of it is held.
constexpr std::size_t kFrameLimit = 16 << 20;
constexpr std::size_t kBlockSize = 1 << 20;
// Pieces read ahead of the one handed on, and their text at most (beyond
// the one piece that must be read whatever its size), so that memory does
// not grow with the size of the procedures.
constexpr std::size_t kPiecesAhead = 256;
constexpr std::size_t kPieceBytesAhead = 4 << 20;

unsigned PieceReaders()
{
    return std::min(std::max(std::thread::hardware_concurrency(), 1u), 4u);
}

// Reads the procedures of a UTF-8 file apart and at once, on a few threads,
// handing each to `take` in file order, and then the rest of the file into
// `index` (with the procedures' names and owners). False, with nothing
// more handed on, where that cannot be done: the file does not have the
// shape, is not UTF-8, or is not valid; the whole file is then read as one
// text, which says what is wrong.
bool ReadInPieces(std::FILE* file, bool rows, CatalogueIndex& index,
                  const std::function<bool(ProcedureDescription&)>& take, std::size_t& handedOn, bool& stopped)
{
    stopped = false;
    handedOn = 0;
    JsonListSplitter splitter("procedures");
    OrderedPool<ProcedurePiece> pieces(PieceReaders());
    std::vector<std::string> names, owners;
    std::vector<bool> shipped;
    bool failed = false;
    // Hands on the next piece in turn when it is ready (or, with `wait`, once
    // it is); false when there is none, or the reading is to end.
    const auto handOn = [&](bool wait) {
        ProcedurePiece piece;
        if (failed || stopped || !pieces.Next(piece, wait))
            return false;
        if (!piece.read) {
            failed = true;
            return false;
        }
        // The caller that takes the procedures has their names already.
        if (!take) {
            names.push_back(piece.description.procedure.name);
            owners.push_back(piece.description.procedure.owner);
            shipped.push_back(piece.description.procedure.shipped);
        }
        ++handedOn;
        if (take && !take(piece.description))
            stopped = true;
        return !stopped;
    };
    std::vector<char> block(kBlockSize);
    bool first = true;
    for (;;) {
        const std::size_t read = ReadFileBlock(file, block.data(), block.size());
        if (std::ferror(file))
            return false;
        if (first && StartsWithUtf16Mark(block.data(), read))
            return false;
        first = false;
        splitter.Feed(block.data(), read, [&](std::string&& text) {
            if (failed || stopped)
                return;
            while ((pieces.Waiting() >= kPiecesAhead || pieces.WaitingWeight() >= kPieceBytesAhead) && handOn(true)) {
            }
            if (!failed && !stopped) {
                const std::size_t size = text.size();
                pieces.Add([text = std::move(text), rows] { return ReadProcedurePiece(text, rows); }, size);
            }
        });
        while (handOn(false)) {
        }
        if (failed || splitter.Frame().size() > kFrameLimit)
            return false;
        if (stopped)
            return true;
        if (read < block.size())
            break;
    }
    while (handOn(true)) {
    }
    if (failed)
        return false;
    if (stopped)
        return true;
    CatalogueReader reader(index, nullptr);
    if (!ReadJsonText(splitter.Frame(), reader) || index.procedureNames.size() != handedOn)
        return false;
    index.procedureNames = std::move(names);
    index.procedureOwners = std::move(owners);
    index.procedureShipped = std::move(shipped);
    return true;
}

}  // namespace

std::vector<ProcedureName> CatalogueIndex::Procedures() const
{
    std::vector<ProcedureName> procedures;
    procedures.reserve(procedureNames.size());
    for (std::size_t i = 0; i < procedureNames.size(); ++i)
        procedures.push_back({procedureOwners[i], procedureNames[i], procedureShipped[i]});
    return procedures;
}

std::vector<std::string> CatalogueIndex::ProcedureTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(procedureNames.size());
    for (std::size_t i = 0; i < procedureNames.size(); ++i)
        texts.push_back(ProcedureName{procedureOwners[i], procedureNames[i]}.Text());
    return texts;
}

CatalogueInput::CatalogueInput(const std::string& path) : m_strPath(path)
{
    if (path == "-") {
        m_strPath = "standard input";
        m_pFile = stdin;
    } else {
        m_pFile = OpenFile(path, "rb");
        m_bOwned = true;
    }
    if (!m_pFile)
        throw CatalogueFileError(m_strPath + ": cannot be read");
    // A pipe or a FIFO cannot be read twice: it is copied while it is checked.
    m_start = std::ftell(m_pFile);
    if (m_start < 0 || std::fseek(m_pFile, m_start, SEEK_SET) != 0) {
        std::clearerr(m_pFile);
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        const std::string spoolFolder = error ? std::string() : Utf8FromPath(folder);
        m_pSpoolFolder = std::make_unique<platform::FolderRunLock>(spoolFolder);
        m_pSpool = CreateTemporaryFile(spoolFolder, m_strSpool);
        if (!m_pSpool)
            throw CatalogueFileError(m_strPath + ": no temporary file can be created to hold it");
    }
}

CatalogueInput::~CatalogueInput()
{
    if (m_bOwned && m_pFile)
        std::fclose(m_pFile);
    if (m_pSpool) {
        std::fclose(m_pSpool);
        std::error_code ignored;
        std::filesystem::remove(PathFromUtf8(m_strSpool), ignored);
    }
}

CatalogueIndex CatalogueInput::Check()
{
    CatalogueIndex index;
    std::size_t handedOn = 0;
    bool stopped = false;
    m_bWhole = m_pSpool || !ReadInPieces(m_pFile, false, index, nullptr, handedOn, stopped);
    if (m_bWhole) {
        if (!m_pSpool && std::fseek(m_pFile, m_start, SEEK_SET) != 0)
            throw CatalogueFileError(m_strPath + ": cannot be read");
        index = CatalogueIndex{};
        Parse(m_pFile, m_pSpool, m_strPath, index, nullptr);
    }
    m_bChecked = true;
    if (m_pSpool && std::fflush(m_pSpool) != 0)
        throw CatalogueFileError(m_strPath + ": its copy in a temporary file cannot be written");
    return index;
}

void CatalogueInput::ForEachProcedure(const std::function<bool(ProcedureDescription&)>& visit)
{
    std::FILE* file = m_bChecked && m_pSpool ? m_pSpool : m_pFile;
    const long start = m_bChecked && m_pSpool ? 0 : m_start;
    if (m_bChecked && std::fseek(file, start, SEEK_SET) != 0)
        throw CatalogueFileError(m_strPath + ": cannot be read again");
    CatalogueIndex index;
    std::size_t handedOn = 0;
    bool stopped = false;
    // A pipe is read once, as a whole, and a copy of it made; a file the
    // check had to read whole is read whole again.
    if (!m_bWhole && (!m_pSpool || file == m_pSpool)) {
        if (ReadInPieces(file, true, index, visit, handedOn, stopped) || stopped)
            return;
        if (std::fseek(file, start, SEEK_SET) != 0)
            throw CatalogueFileError(m_strPath + ": cannot be read again");
        index = CatalogueIndex{};
    }
    // Read as a whole, the procedures already handed on are passed over.
    std::size_t passed = 0;
    const std::function<bool(ProcedureDescription&)> rest = [&](ProcedureDescription& p) {
        return passed++ < handedOn || visit(p);
    };
    Parse(file, nullptr, m_strPath, index, &rest);
}

CatalogueIndex ReadCatalogueIndex(const std::string& path)
{
    return CatalogueInput(path).Check();
}

void ForEachProcedure(const std::string& path,
                      const std::function<bool(ProcedureDescription&)>& visit)
{
    CatalogueInput(path).ForEachProcedure(visit);
}

}  // namespace tolvane

#include "catalogue/CatalogueFile.h"

#include "platform/OrderedPool.h"
#include "catalogue/JsonListSplitter.h"
#include "catalogue/JsonReading.h"
#include "platform/FilePlacement.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace tolvane {

namespace {

using json = nlohmann::json;

// The keys the format knows.
enum class Key {
    Other, Database, Login, Procedures, Name, Owner, Error, ColumnsUnknown, Parameters, ResultColumns, Direction, Type, Size, OdbcType
};

Key KeyOf(const std::string& k)
{
    static const std::pair<const char*, Key> kKeys[] = {
        {"database", Key::Database}, {"login", Key::Login}, {"procedures", Key::Procedures},
        {"name", Key::Name}, {"owner", Key::Owner}, {"error", Key::Error}, {"parameters", Key::Parameters},
        {"resultColumnsUnknown", Key::ColumnsUnknown},
        {"resultColumns", Key::ResultColumns},
        {"direction", Key::Direction}, {"type", Key::Type}, {"size", Key::Size}, {"odbcType", Key::OdbcType},
    };
    for (const auto& [text, key] : kKeys) {
        if (k == text)
            return key;
    }
    return Key::Other;
}

// Where a value of the file belongs.
enum class Slot {
    Top, Root, Database, Login, Procedures, Procedure, ProcName, ProcOwner, ProcError, ProcColumnsUnknown, Parameters, Parameter,
    ResultColumns, ResultColumn, Text, Size, OdbcType, Ignored
};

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
            m_record = ProcedureDescription{};
            m_frames.push_back({Slot::Procedure, -1, {}});
            return true;
        case Slot::Parameter:
            if (m_visit)
                m_record.parameters.emplace_back();
            m_frames.push_back({Slot::Parameter, -1, {}});
            return true;
        case Slot::ResultColumn:
            if (m_visit)
                m_record.resultColumns.emplace_back();
            m_frames.push_back({Slot::ResultColumn, -1, {}});
            return true;
        default: return Fail(slot);
        }
    }

    bool key(string_t& k) override
    {
        if (m_skipDepth == 0)
        {
            m_frames.back().key = k;
            m_frames.back().known = KeyOf(k);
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
            if (slot == Slot::Procedures)
                m_index.hasProcedureList = true;
            m_frames.push_back({slot, -1, {}});
            return true;
        }
        return Fail(slot);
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

    // Syntax errors are ReadJsonEvents's to report.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    const std::string& Error() const { return m_error; }
    bool Stopped() const { return m_stopped; }

private:
    enum class Value { Null, String, Integer, Other };

    struct Frame {
        Slot slot;
        int index;        // element count so far, for lists
        std::string key;  // current key, for objects
        Key known = Key::Other;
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
            if (f.known == Key::Database) return Slot::Database;
            if (f.known == Key::Login) return Slot::Login;
            if (f.known == Key::Procedures) return Slot::Procedures;
            return Slot::Ignored;
        case Slot::Procedures: ++f.index; return Slot::Procedure;
        case Slot::Parameters: ++f.index; return Slot::Parameter;
        case Slot::ResultColumns: ++f.index; return Slot::ResultColumn;
        case Slot::Procedure:
            if (f.known == Key::Name) return Slot::ProcName;
            if (f.known == Key::Owner) return Slot::ProcOwner;
            if (f.known == Key::Error) return Slot::ProcError;
            if (f.known == Key::ColumnsUnknown) return Slot::ProcColumnsUnknown;
            if (f.known == Key::Parameters) return Slot::Parameters;
            if (f.known == Key::ResultColumns) return Slot::ResultColumns;
            return Slot::Ignored;
        case Slot::Parameter:
            if (f.known == Key::Name || f.known == Key::Direction || f.known == Key::Type) return Slot::Text;
            if (f.known == Key::Size) return Slot::Size;
            if (f.known == Key::OdbcType) return Slot::OdbcType;
            return Slot::Ignored;
        case Slot::ResultColumn:
            if (f.known == Key::Name || f.known == Key::Type) return Slot::Text;
            if (f.known == Key::Size) return Slot::Size;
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
        case Slot::ProcOwner:
        case Slot::ProcError:
        case Slot::ProcColumnsUnknown:
        case Slot::Text:
            if (kind != Value::String)
                return Fail(slot);
            Store(slot, text);
            return true;
        case Slot::Size:
            if (kind != Value::String && kind != Value::Integer)
                return Fail(slot);
            Store(slot, text);
            return true;
        case Slot::OdbcType:
            if (kind != Value::Integer || number < INT32_MIN || number > INT32_MAX)
                return Fail(slot);
            if (m_visit)
                m_record.parameters.back().odbcType = static_cast<long>(number);
            return true;
        default: return Fail(slot);
        }
    }

    void Store(Slot slot, const std::string& text)
    {
        const Frame& f = m_frames.back();
        if (slot == Slot::Database) m_index.database = text;
        else if (slot == Slot::Login) m_index.login = text;
        else if (slot == Slot::ProcName) m_record.procedure.name = text;
        else if (slot == Slot::ProcOwner) m_record.procedure.owner = text;
        else if (slot == Slot::ProcError) m_record.error = text;
        else if (slot == Slot::ProcColumnsUnknown) m_record.resultSetNote = {true, text};
        else if (!m_visit) return;  // checking only: the rows are not kept
        else if (f.slot == Slot::Parameter) {
            ParameterRow& row = m_record.parameters.back();
            if (f.known == Key::Direction)
                row.direction = DirectionOfText(text);
            else if (f.known == Key::Size)
                row.size = ListedSize::OfText(text);
            else
                (f.known == Key::Name ? row.name : row.type) = text;
        } else {
            ResultColumnRow& row = m_record.resultColumns.back();
            if (f.known == Key::Size)
                row.size = ListedSize::OfText(text);
            else
                (f.known == Key::Name ? row.name : row.type) = text;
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

    static const char* Expected(Slot slot)
    {
        switch (slot) {
        case Slot::Procedures:
        case Slot::Parameters:
        case Slot::ResultColumns: return "a list";
        case Slot::Database:
        case Slot::Login:
        case Slot::ProcName:
        case Slot::ProcOwner:
        case Slot::ProcError:
        case Slot::ProcColumnsUnknown:
        case Slot::Text: return "a text";
        case Slot::Size: return "a text or an integer";
        case Slot::OdbcType: return "an integer";
        default: return "an object";
        }
    }

    bool Fail(Slot slot)
    {
        m_error = Path() + " must be " + Expected(slot);
        return false;
    }

    CatalogueIndex& m_index;
    const Visit* m_visit;
    std::vector<Frame> m_frames;
    int m_skipDepth = 0;
    ProcedureDescription m_record;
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
            piece.description.procedure = {index.procedureOwners[0], index.procedureNames[0]};
    } catch (const std::exception&) {
        piece.read = false;  // out of memory: the file is read as a whole instead
    }
    return piece;
}

// The frame's own procedures are the empty stand-ins: only so much of it is held.
constexpr std::size_t kFrameLimit = 16 << 20;
constexpr std::size_t kBlockSize = 1 << 20;
// Pieces read ahead of the one handed on.
constexpr std::size_t kPiecesAhead = 256;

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
            while (pieces.Waiting() >= kPiecesAhead && handOn(true)) {
            }
            if (!failed && !stopped)
                pieces.Add([text = std::move(text), rows] { return ReadProcedurePiece(text, rows); });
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
    return true;
}

}  // namespace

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
        m_pSpool = CreateTemporaryFile(error ? std::string() : Utf8FromPath(folder), m_strSpool);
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

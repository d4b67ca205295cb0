#include "cli/Pruning.h"

#include "cli/ErrorOutput.h"
#include "cli/FileClaims.h"
#include "generator/text/ByteOrderMark.h"
#include "platform/FileNames.h"
#include "platform/FilePlacement.h"
#include "platform/PlatformFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace tolvane::cli {

namespace fs = std::filesystem;

namespace {

// The first bytes of a file, enough for the lines that tell who wrote it.
std::string Opening(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
    if (!file)
        return {};
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.erase(0, kUtf8ByteOrderMark.size());
    // CR LF or, from a checkout that converts them, LF.
    std::erase(bytes, '\r');
    return bytes;
}

// The header's include guard opens it and the comment block of the tool comes
// before any declaration.
bool IsTolvaneHeader(const std::string& path)
{
    const std::string opening = Opening(path);
    if (!opening.starts_with("#if !defined(_"))
        return false;
    const std::size_t comment = opening.find("\n// This Class is created by Tolvane ");
    return comment != std::string::npos && opening.find("\n// Author:", comment) != std::string::npos &&
           opening.find("\n// Created at:", comment) != std::string::npos &&
           opening.find("\nclass ") > comment;
}

bool IsSourceOf(const std::string& path, const std::string& headerFile)
{
    return Opening(path).starts_with("#include \"stdafx.h\"\n#include \"adodatabase.h\"\n#include \"" + headerFile +
                                     "\"\n");
}

}  // namespace

bool PruneAllowed(const Options& options)
{
    return options.procedures.empty() && (options.all || !options.includesFrom.empty());
}

std::vector<std::string> StaleWrapperFiles(const RunValues& values, const std::vector<ProcedureName>& listed)
{
    std::set<std::string> kept;  // by FileNameKey
    FileClaims claims(values.stripPrefixes);
    for (const ProcedureName& procedure : listed) {
        const FileClaims::Claim claim = claims.ClaimFor(procedure);
        kept.insert(FileNameKey(claim.names.headerFile));
        kept.insert(FileNameKey(claim.names.sourceFile));
    }
    std::vector<std::string> headers;
    std::map<std::string, std::string> sourceNames;  // the ".cpp" files by FileNameKey, as they are spelt
    std::error_code error;
    for (fs::directory_iterator it(PathFromUtf8(values.folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (EntryKindAt(values.destPath + name) != EntryKind::Regular)
            continue;
        const std::string extension = FileNameKey(Utf8FromPath(it->path().extension()));
        if (extension == FileNameKey(".h"))
            headers.push_back(name);
        else if (extension == FileNameKey(".cpp"))
            sourceNames[FileNameKey(name)] = name;
    }
    std::vector<std::string> stale;
    for (const std::string& header : headers) {
        if (kept.count(FileNameKey(header)) || !IsTolvaneHeader(values.destPath + header))
            continue;
        stale.push_back(header);
        const std::string stem = header.substr(0, header.size() - 2);
        const auto source = sourceNames.find(FileNameKey(stem + ".cpp"));
        if (source != sourceNames.end() && !kept.count(source->first) &&
            IsSourceOf(values.destPath + source->second, header))
            stale.push_back(source->second);
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

int Prune(const RunValues& values, const std::vector<ProcedureName>& listed, bool check, int exitCode)
{
    if (!check && exitCode != kExitOk)
        return exitCode;
    // Another run into the folder places its pairs whole, before or after.
    platform::FolderLock lock(values.destPath);
    std::error_code error;
    const bool locked = !check && lock.Lock(error);
    if (!check && !locked) {
        PrintError("nothing was pruned: the folder " + values.folder + " could not be locked (" +
                   platform::ReasonText(error) + ")");
        return kExitNotCreated;
    }
    const std::vector<std::string> stale = StaleWrapperFiles(values, listed);
    for (const std::string& name : stale) {
        const std::string path = values.destPath + name;
        if (check) {
            PrintLine("would be removed: " + path);
            exitCode = kExitNotCreated;
        } else if (fs::remove(PathFromUtf8(path), error)) {
            PrintLine("removed: " + path);
        } else {
            PrintError("could not remove " + path + " (" + platform::ReasonText(error) + ")");
            exitCode = kExitNotCreated;
        }
    }
    if (locked)
        lock.Unlock();
    return exitCode;
}

}  // namespace tolvane::cli

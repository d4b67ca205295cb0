#include "output/HeldFiles.h"

namespace tolvane {

bool HeldFiles::Add(const std::string& path, std::string_view bytes, Placement placement)
{
    auto file = std::make_unique<PendingFile>();
    if (!file->Open(path)) {
        m_error = file->Error();
        return false;
    }
    file->Write(bytes);
    // Every byte reaches the file now, under the name it is placed from, so
    // that placing can fail only at the rename or link, and the folder is
    // not held while it is named (another run may hold it for long).
    if (!file->Prepare(placement)) {
        m_error = file->Error();
        return false;
    }
    m_files.push_back(std::move(file));
    m_placements.push_back(placement);
    return true;
}

GroupOutcome HeldFiles::Place(platform::FolderLock& lock)
{
    std::vector<GroupFile> group;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        group.push_back({m_files[i].get(), m_placements[i]});
    const GroupOutcome outcome = PlaceTogether(group.data(), group.size(), lock);
    m_files.clear();
    m_placements.clear();
    return outcome;
}

}  // namespace tolvane

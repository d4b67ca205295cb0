#include "generator/settings/GenerationOptions.h"

#include "generator/settings/WrapperSettings.h"

namespace tolvane {

GenerationOptions GenerationOptionsOf(const WrapperSettings& settings)
{
    return {settings.request.m_bCallByName,    settings.connection.m_strSelectedDB,      settings.connection.m_strUserId,
            settings.connection.m_strPassword,    settings.request.m_strClassName,       settings.request.m_strProcNameQuoted,
            settings.request.m_strHeaderFile};
}

}  // namespace tolvane

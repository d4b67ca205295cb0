#include "generator/settings/GenerationOptions.h"

#include "generator/settings/WrapperSettings.h"

namespace tolvane {

GenerationOptions GenerationOptionsOf(const WrapperSettings& settings)
{
    return {settings.m_bCallByName,    settings.m_strSelectedDB,      settings.m_strUserId,
            settings.m_strPassword,    settings.m_strClassName,       settings.m_strProcNameQuoted,
            settings.m_strHeaderFile};
}

}  // namespace tolvane

#pragma once

#include "database/ComError.h"

namespace tolvane {

// The statuses ADO itself raises for the states this layer mirrors.
inline constexpr HRESULT kAdErrInvalidArgument = static_cast<HRESULT>(0x800A0BB9u);
inline constexpr HRESULT kAdErrNoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);
inline constexpr HRESULT kAdErrFeatureNotAvailable = static_cast<HRESULT>(0x800A0CB3u);
inline constexpr HRESULT kAdErrItemNotFound = static_cast<HRESULT>(0x800A0CC1u);
inline constexpr HRESULT kAdErrObjectClosed = static_cast<HRESULT>(0x800A0E78u);
inline constexpr HRESULT kAdErrObjectOpen = static_cast<HRESULT>(0x800A0E79u);
inline constexpr HRESULT kAdErrProviderNotFound = static_cast<HRESULT>(0x800A0E7Au);
// Transaction manager: no transaction to end, or one already begun.
inline constexpr HRESULT kXactNoTransaction = static_cast<HRESULT>(0x8004D00Eu);
inline constexpr HRESULT kXactTransactionExists = static_cast<HRESULT>(0x8004D013u);

}  // namespace tolvane

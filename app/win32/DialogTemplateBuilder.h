#pragma once

#include "resources/DialogTemplates.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tolvane {

// A dialog as the system's in-memory template (DLGTEMPLATE and its items,
// DWORD-aligned) from the table the Qt window lays out too, so both windows
// have the same controls, ids, texts and tab order. `extra` controls follow
// the table's, and the dialog grows by `extraHeight` dialog units for them.
struct BuiltTemplate {
    std::vector<std::uint16_t> words;  // aligned for the system by its vector's allocation
};

BuiltTemplate BuildDialogTemplate(const resources::DialogTemplate& dialog, unsigned long style,
                                  std::span<const resources::ControlTemplate> extra = {},
                                  int extraHeight = 0);

}  // namespace tolvane

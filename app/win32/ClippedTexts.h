#pragma once

#include "resources/DialogTemplates.h"

#include <windows.h>

namespace tolvane {

// A child's rectangle in its window's client coordinates.
RECT ChildRect(HWND window, HWND child);

// The font a dialog gets may be wider than the one its template was drawn
// for: a left-aligned label or a radio button whose text does not fit grows
// to the right, up to the next control beside it or the window's margin,
// as the Qt window's do. The dialog's children are in template order.
void WidenClippedTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate);

}  // namespace tolvane

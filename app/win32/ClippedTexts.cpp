#include "app/win32/ClippedTexts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tolvane {

namespace {

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

RECT ChildRect(HWND window, HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void WidenClippedTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    using resources::ControlKind;
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD);
         child && children.size() < dialogTemplate.controls.size();
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);

    HDC dc = GetDC(dialog);
    if (!dc)
        return;
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    RECT client{};
    GetClientRect(dialog, &client);
    RECT margin{0, 0, 5, 0};
    MapDialogRect(dialog, &margin);
    for (std::size_t at = 0; at < children.size(); ++at) {
        const resources::ControlTemplate& control = dialogTemplate.controls[at];
        const bool leftAligned = control.kind == ControlKind::Label &&
                                 !(control.style & resources::kStyleCentred);
        const bool radio = control.kind == ControlKind::AutoRadio;
        if (!leftAligned && !radio)
            continue;
        const std::wstring text = TextOf(children[at]);
        SIZE size{};
        if (text.empty() ||
            !GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
            continue;
        // A radio button's box and the gap after it.
        const int needed = size.cx + (radio ? GetSystemMetrics(SM_CXMENUCHECK) + 6 : 0);
        const RECT rect = ChildRect(dialog, children[at]);
        if (needed <= rect.right - rect.left)
            continue;
        LONG limit = client.right - margin.right;
        for (std::size_t other = 0; other < children.size(); ++other) {
            if (other == at || (dialogTemplate.controls[other].style & resources::kStyleHidden))
                continue;
            const RECT beside = ChildRect(dialog, children[other]);
            if (beside.left <= rect.left || beside.bottom <= rect.top || beside.top >= rect.bottom)
                continue;
            limit = std::min(limit, beside.left - 1);
        }
        const LONG width = std::max(rect.right - rect.left, std::min<LONG>(needed, limit - rect.left));
        SetWindowPos(children[at], nullptr, 0, 0, width, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SelectObject(dc, before);
    ReleaseDC(dialog, dc);
}

}  // namespace tolvane

#include "app/win32/DialogTemplateBuilder.h"

#include "app/win32/WideText.h"

#include <windows.h>
#include <commctrl.h>

namespace tolvane {

namespace {

using resources::ControlKind;
using resources::ControlTemplate;

void PutDword(std::vector<std::uint16_t>& words, DWORD value)
{
    words.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
    words.push_back(static_cast<std::uint16_t>(value >> 16));
}

void PutText(std::vector<std::uint16_t>& words, const char* text)
{
    for (wchar_t unit : Wide(text ? text : ""))
        words.push_back(static_cast<std::uint16_t>(unit));
    words.push_back(0);
}

void AlignToDword(std::vector<std::uint16_t>& words)
{
    if (words.size() % 2 != 0)
        words.push_back(0);
}

// The window class by its predefined atom, or by name for the common controls.
void PutClass(std::vector<std::uint16_t>& words, ControlKind kind)
{
    std::uint16_t atom = 0;
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::GroupBox:
    case ControlKind::AutoRadio:
        atom = 0x0080;
        break;
    case ControlKind::Edit:
        atom = 0x0081;
        break;
    case ControlKind::Label:
    case ControlKind::EtchedLine:
    case ControlKind::Icon:
    case ControlKind::Bitmap:
        atom = 0x0082;
        break;
    case ControlKind::ComboDropDown:
        atom = 0x0085;
        break;
    case ControlKind::ListViewReport:
        for (wchar_t unit : std::wstring(WC_LISTVIEWW))
            words.push_back(static_cast<std::uint16_t>(unit));
        words.push_back(0);
        return;
    }
    words.push_back(0xFFFF);
    words.push_back(atom);
}

DWORD ControlStyle(const ControlTemplate& control, bool firstRadio)
{
    using namespace resources;
    // Overlapping controls (the wrapper dialog's picture behind Create Class)
    // paint in template order, the first on top.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!(control.style & kStyleHidden))
        style |= WS_VISIBLE;
    if (control.style & kStyleDisabled)
        style |= WS_DISABLED;
    if (control.style & kStyleBorder)
        style |= WS_BORDER;
    if (control.style & kStyleVScroll)
        style |= WS_VSCROLL;
    switch (control.kind) {
    case ControlKind::PushButton:
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    case ControlKind::DefaultPushButton:
        style |= BS_DEFPUSHBUTTON | WS_TABSTOP;
        break;
    case ControlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    case ControlKind::AutoRadio:
        // Tab enters a group of radio buttons once, at its first; the arrows move in it.
        style |= BS_AUTORADIOBUTTON | (firstRadio ? WS_GROUP | WS_TABSTOP : 0);
        break;
    case ControlKind::Edit:
        style |= WS_TABSTOP;
        if (control.style & kStyleAutoHScroll)
            style |= ES_AUTOHSCROLL;
        if (control.style & kStylePassword)
            style |= ES_PASSWORD;
        if (control.style & kStyleReadOnly)
            style |= ES_READONLY;
        break;
    case ControlKind::Label:
        style |= (control.style & kStyleCentred) ? SS_CENTER : SS_LEFT;
        if (control.style & kStyleNoPrefix)
            style |= SS_NOPREFIX;
        break;
    case ControlKind::EtchedLine:
        style |= SS_ETCHEDHORZ;
        break;
    case ControlKind::Icon:
        style |= SS_ICON;
        break;
    case ControlKind::Bitmap:
        style |= SS_BITMAP;
        break;
    case ControlKind::ComboDropDown:
        // The controller keeps the items sorted; the box shows them in its order.
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP;
        break;
    case ControlKind::ListViewReport:
        style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP;
        break;
    }
    return style;
}

void PutControl(std::vector<std::uint16_t>& words, const ControlTemplate& control, bool firstRadio)
{
    AlignToDword(words);
    PutDword(words, ControlStyle(control, firstRadio));
    PutDword(words, 0);  // extended style
    for (int value : {control.x, control.y, control.cx, control.cy})
        words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(control.id)));
    PutClass(words, control.kind);
    if (control.kind == ControlKind::Icon || control.kind == ControlKind::Bitmap) {
        words.push_back(0xFFFF);  // the image by its resource number
        words.push_back(static_cast<std::uint16_t>(control.resource));
    } else {
        PutText(words, control.text);
    }
    words.push_back(0);  // no creation data
}

}  // namespace

BuiltTemplate BuildDialogTemplate(const resources::DialogTemplate& dialog, unsigned long style,
                                  std::span<const resources::ControlTemplate> extra,
                                  int extraHeight)
{
    BuiltTemplate built;
    std::vector<std::uint16_t>& words = built.words;
    PutDword(words, style | DS_SETFONT);
    PutDword(words, 0);
    words.push_back(static_cast<std::uint16_t>(dialog.controls.size() + extra.size()));
    for (int value : {0, 0, dialog.cx, dialog.cy + extraHeight})
        words.push_back(static_cast<std::uint16_t>(value));
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog class
    PutText(words, dialog.caption);
    words.push_back(8);
    PutText(words, "MS Shell Dlg");
    bool previousRadio = false;
    for (std::span<const ControlTemplate> part : {dialog.controls, extra}) {
        for (const ControlTemplate& control : part) {
            const bool radio = control.kind == ControlKind::AutoRadio;
            PutControl(words, control, radio && !previousRadio);
            previousRadio = radio;
        }
    }
    return built;
}

}  // namespace tolvane

#pragma once

#include <span>

namespace tolvane::resources {

// Control numbers shared by the templates and the code that binds them.
inline constexpr int kIdStatic = -1;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

inline constexpr int kDialogAbout = 100;
inline constexpr int kDialogMain = 102;
inline constexpr int kDialogWrapperClass = 130;

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    ComboDropDown,  // drop-down list with an edit field
    Edit,
    Label,
    EtchedLine,
    ListViewReport,
    GroupBox,
    AutoRadio,
    Icon,    // resource: icon number
    Bitmap,  // resource: bitmap number
};

// Style bits of a control, as the template gives them.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kStyleSorted = 1u << 0,
    kStyleVScroll = 1u << 1,
    kStyleDisabled = 1u << 2,
    kStylePassword = 1u << 3,
    kStyleReadOnly = 1u << 4,
    kStyleAutoHScroll = 1u << 5,
    kStyleCentred = 1u << 6,
    kStyleNoPrefix = 1u << 7,
    kStyleHidden = 1u << 8,
    kStyleBorder = 1u << 9,
};

// One control: position and size in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    unsigned style = kStyleNone;
    int resource = 0;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;  // client size in dialog units
    std::span<const ControlTemplate> controls;  // template order = tab order
};

const DialogTemplate& AboutDialogTemplate();
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& WrapperClassDialogTemplate();

}  // namespace tolvane::resources

#include "resources/DialogTemplates.h"

#include "resources/ResourceIds.h"

namespace tolvane::resources {

namespace {

using enum ControlKind;

constexpr ControlTemplate kAboutControls[] = {
    {kIdStatic, Icon, "", 11, 17, 21, 20, kStyleNone, kIconMain},
    {kIdStatic, Label, "Tolvane Version 2.01", 40, 10, 119, 8, kStyleNoPrefix},
    {kIdOk, DefaultPushButton, "OK", 178, 7, 50, 14},
    {kIdStatic, EtchedLine, "", 7, 43, 221, 1},
    {kIdStatic, Label, "--- Software To Simplify The Life ---", 38, 48, 156, 8, kStyleCentred},
};

constexpr ControlTemplate kMainControls[] = {
    {kIdCancel, PushButton, "Exit", 410, 5, 50, 14},
    {1000, ComboDropDown, "", 70, 10, 150, 220, kStyleSorted | kStyleVScroll},
    {1001, Edit, "", 70, 30, 150, 14, kStyleAutoHScroll | kStyleBorder},
    {1002, Edit, "", 70, 50, 150, 14, kStyleAutoHScroll | kStylePassword | kStyleBorder},
    {1003, PushButton, "Connect To DB", 232, 50, 93, 14},
    {1004, ComboDropDown, "", 70, 85, 255, 145, kStyleSorted | kStyleVScroll | kStyleDisabled},
    {1005, PushButton, "Create Wrapper Class ...", 367, 85, 93, 14},
    {kIdStatic, Label, "Data Base:", 5, 10, 58, 8},
    {kIdStatic, Label, "Login ID:", 5, 30, 58, 8},
    {kIdStatic, Label, "Password:", 5, 50, 58, 8},
    {kIdStatic, Label, "Stored Procedure:", 5, 85, 58, 8},
    {kIdStatic, EtchedLine, "", 5, 75, 455, 1},
    {kIdStatic, Label, "SP Parameter:", 5, 110, 58, 8},
    {kIdStatic, Label, "Returned Recordset:", 240, 110, 67, 8},
    {1006, ListViewReport, "", 5, 120, 230, 110, kStyleBorder},
    {1007, ListViewReport, "", 240, 120, 220, 110, kStyleBorder},
};

constexpr ControlTemplate kWrapperClassControls[] = {
    {kIdCancel, PushButton, "Cancel", 135, 140, 60, 14},
    {1003, PushButton, "Change Path ...", 263, 10, 60, 14},
    {1005, PushButton, "Create Class", 263, 50, 60, 14},
    {kIdStatic, GroupBox, "", 50, 85, 265, 40, kStyleHidden},
    {1008, AutoRadio,
     "Parameter by Index    (example:   usp.SetParam( \"Beginning_Date\", vIn) )", 51, 95, 253,
     10},
    {1009, AutoRadio, "Parameter by Name   (example:   usp.Set_Beginning_Date( vIn) )", 51,
     109, 253, 10},
    // The destination can be typed or pasted.
    {1010, Edit, "", 50, 10, 205, 14, kStyleAutoHScroll | kStyleBorder},
    {1001, Edit, "", 50, 30, 205, 14, kStyleReadOnly | kStyleAutoHScroll | kStyleBorder},
    {1002, Edit, "", 50, 50, 205, 14, kStyleReadOnly | kStyleAutoHScroll | kStyleBorder},
    {1007, Edit, "", 50, 70, 205, 14, kStyleReadOnly | kStyleAutoHScroll | kStyleBorder},
    {kIdStatic, Label, "Class Name:", 5, 30, 40, 8},
    {kIdStatic, Label, "*.H File:", 5, 50, 40, 8},
    {kIdStatic, Label, "*.CPP File:", 5, 70, 40, 8},
    {kIdStatic, EtchedLine, "", 5, 130, 318, 1},
    {kIdStatic, Label, "Destination:", 5, 10, 40, 8},
    {kIdStatic, Bitmap, "", 255, 29, 72, 58, kStyleNone, kBitmapClass},
    // Which login Connect in the files holds.
    {1011, Label, "", 5, 119, 318, 9, kStyleNoPrefix},
};

constexpr DialogTemplate kAbout{kDialogAbout, "About Tolvane", 235, 63, kAboutControls};
constexpr DialogTemplate kMain{kDialogMain, "Tolvane", 467, 237, kMainControls};
constexpr DialogTemplate kWrapperClass{kDialogWrapperClass, "Create Wrapper Class", 330, 161,
                                       kWrapperClassControls};

}  // namespace

const DialogTemplate& AboutDialogTemplate() { return kAbout; }
const DialogTemplate& MainDialogTemplate() { return kMain; }
const DialogTemplate& WrapperClassDialogTemplate() { return kWrapperClass; }

}  // namespace tolvane::resources

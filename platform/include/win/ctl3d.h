// The 3-D controls calls. Every control and dialog of ours already draws in
// the 3-D look, so these succeed and change nothing.
#pragma once

#include "win/windef.h"

#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020
#define CTL3D_ALL 0xffff

BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dUnregister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dColorChange();
BOOL Ctl3dSubclassDlg(HWND dlg, WORD controls);
BOOL Ctl3dSubclassCtl(HWND ctl);
BOOL Ctl3dEnabled();
WORD Ctl3dGetVer();

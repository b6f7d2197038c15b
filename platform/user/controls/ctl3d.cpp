// The 3-D controls calls: our controls and dialogs always draw in the 3-D
// look, so there is nothing to switch on.
#include "win/ctl3d.h"

BOOL Ctl3dRegister(HINSTANCE) { return TRUE; }
BOOL Ctl3dUnregister(HINSTANCE) { return TRUE; }
BOOL Ctl3dAutoSubclass(HINSTANCE) { return TRUE; }
BOOL Ctl3dColorChange() { return TRUE; }
BOOL Ctl3dSubclassDlg(HWND, WORD) { return TRUE; }
BOOL Ctl3dSubclassCtl(HWND) { return TRUE; }
BOOL Ctl3dEnabled() { return TRUE; }
WORD Ctl3dGetVer() { return 0x0220; }

// The whole Windows-style API in one include, for programs.
#pragma once

#include "win/windef.h"
#if __has_include("win/winbase.h")
#include "win/winbase.h"
#endif
#if __has_include("win/winreg.h")
#include "win/winreg.h"
#endif
#if __has_include("win/ver.h")
#include "win/ver.h"
#endif
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
#if __has_include("win/winuser.h")
#include "win/winuser.h"
#endif
#if __has_include("win/winctl.h")
#include "win/winctl.h"
#endif
#if __has_include("win/winres.h")
#include "win/winres.h"
#endif

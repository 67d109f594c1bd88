// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows headers, included in the right order and the same way everywhere. windows.h defines MessageBox
// and ReplaceFile as macros, which would rename the game's own Dialogs::MessageBox and
// FileStore::ReplaceFile; they are undefined here, so Win32 code calls MessageBoxW and ReplaceFileW by their
// real names.

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <mmsystem.h>
#include <shlobj.h>
#include <windowsx.h>

#undef MessageBox
#undef ReplaceFile

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resource identifiers shared by vellatro.rc and the window code. Their Italian names (IDB_FARFALLA, the
// butterfly) are mapped in docs/layout.md, "The names the game keeps".

#define IDI_CUBES 1  // the first icon: the executable's own icon
#define IDC_MANO 101
#define IDB_DIVIETO 201
#define IDB_FARFALLA 202
#define IDB_ITALIA 203
#define IDB_NUOVI 204
#define IDB_MANO 205
// The same pictures twice the size, for screens denser than 96 dpi.
#define IDB_DIVIETO_64 211
#define IDB_FARFALLA_64 212
#define IDB_ITALIA_64 213
#define IDB_NUOVI_2X 214
#define IDB_MANO_64 215
#define IDR_ACCELERATORS 301
#define IDM_CREDITS 401
#define IDC_EXIT 1001
#define IDC_NEW_NUMBERS 1002

// Resource ids shared by Kordava.rc and the program.
#pragma once

#define IDI_KORDAVA 1

// The settings dialog's pictures (tools/make_dialog_pictures.py).
#define IDI_FORM2_POINTS 201
#define IDI_FORM2_WIRE 202
#define IDI_FORM2_SOLID 203
#define IDI_FORM2_BACK_HIDDEN 204
#define IDI_FORM2_BACK_SHOWN 205
// Texture viewer and about box.
#define IDI_TEXTURE_INFO 300  // the viewer's 16 x 16 information picture
#define IDB_MAKER_BANNER 301  // the about box's 176 x 28 banners
#define IDB_ENGINE_BANNER 302

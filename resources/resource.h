// Resource ids shared by Kordava.rc and the program.
#pragma once

#define IDI_KORDAVA 1

// Texture viewer and about box.
#define IDI_TEXTURE_INFO 200   // the viewer's 16 x 16 information picture
#define IDB_MAKER_BANNER 201   // the about box's 176 x 28 banners
#define IDB_ENGINE_BANNER 202

// Resource ids shared by Kordava.rc and the program.
#pragma once

#define IDI_KORDAVA 1

// Texture viewer and about box.
#define IDI_TEXTURE_INFO 300   // the viewer's 16 x 16 information picture
#define IDB_MAKER_BANNER 301   // the about box's 176 x 28 banners
#define IDB_ENGINE_BANNER 302

// Resource ids shared by Kordava.rc and the program.
#pragma once

#define IDI_KORDAVA 1

// The settings dialog's pictures (tools/make_dialog_pictures.py).
#define IDI_FORM2_POINTS 201
#define IDI_FORM2_WIRE 202
#define IDI_FORM2_SOLID 203
#define IDI_FORM2_BACK_HIDDEN 204
#define IDI_FORM2_BACK_SHOWN 205

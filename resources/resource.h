// Resource ids shared by Kordava.rc and the program.
#pragma once

#define IDI_KORDAVA 1

// Resource ids of the language resource libraries. The numbers are fixed: every language
// library and the program itself use the same ones.
#pragma once

#define IDS_PRIORITY_QUALITY 147
#define IDS_PRIORITY_SPEED 148
#define IDS_PRIORITY_NORMAL 149
#define IDS_PRIORITY_SPEED_PLUS 171

#define IDS_FILEKIND_PACKAGE 249
#define IDS_FILEKIND_ARCHIVE 250
#define IDS_FILEKIND_ICC 251
#define IDS_FILEKIND_MEDIAFILE 291

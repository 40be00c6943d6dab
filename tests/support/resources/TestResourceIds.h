// Resource ids of the tests' own resource library VLRTESTRES.DLL. The numbers stay clear
// of the program's ids so that a text found by mistake in the wrong library shows.
#pragma once

#define IDD_TEST_FOCUS 9001
#define IDC_TEST_EDIT_FIRST 9101
#define IDC_TEST_EDIT_SECOND 9102
#define IDC_TEST_BUTTON 9103

// A dialog holding one control of each kind the custom controls subclass.
#define IDD_TEST_CONTROLS 9002
#define IDC_TEST_LIST 9110
#define IDC_TEST_EDIT_LIST 9111
#define IDC_TEST_COMBO 9112
#define IDC_TEST_NUMBER 9113
#define IDC_TEST_ADDRESS 9114
#define IDC_TEST_TITLE 9115
#define IDC_TEST_PICTURE 9116
#define IDC_TEST_OTHER 9117

#define IDS_TEST_SHORT 9201
#define IDS_TEST_LONG 9202
// Not in the library: a look-up of it must find nothing.
#define IDS_TEST_ABSENT 9299

// Pictures made by make_test_pictures.py: the face of a composed button (image, mask, shade,
// a mask half the size), four colours in 2x2 pixels, one colour in 6x4 pixels.
#define IDB_TEST_FACE 9301
#define IDB_TEST_MASK 9302
#define IDB_TEST_SHADE 9303
#define IDB_TEST_SMALL_MASK 9304
#define IDB_TEST_QUADRANTS 9305
#define IDB_TEST_PLAIN 9306
// Not in the library.
#define IDB_TEST_ABSENT 9399

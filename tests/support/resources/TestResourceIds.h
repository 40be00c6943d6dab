// Resource ids of the tests' own resource library VLRTESTRES.DLL. The numbers stay clear
// of the program's ids so that a text found by mistake in the wrong library shows.
#pragma once

#define IDD_TEST_FOCUS 9001
#define IDC_TEST_EDIT_FIRST 9101
#define IDC_TEST_EDIT_SECOND 9102
#define IDC_TEST_BUTTON 9103

#define IDS_TEST_SHORT 9201
#define IDS_TEST_LONG 9202
// Not in the library: a look-up of it must find nothing.
#define IDS_TEST_ABSENT 9299

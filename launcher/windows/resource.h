/* resource.h: the ids of the launcher's template, shared by vorpane.rc and the dialog procedure;
   plain #defines, since windres reads them too. */
#pragma once

#define IDI_VORPANE 128
#define IDD_VORPANE 102

/* Static texts that no code addresses. */
#define IDC_STATIC (-1)

#define IDC_TEST1 1000
#define IDC_TEST2 1001
#define IDC_DOCUMENTATION 1002
#define IDC_ABOUT 1003
#define IDC_VIEW_LOG 1004
#define IDC_VIEW_RESULTS 1005
#define IDC_TEST3 1006
#define IDC_BATCH 1007
#define IDC_DEFAULTS 1008
#define IDC_DIGESTS 1010
#define IDC_ONLINE_HELP 1011
#define IDC_CONFIG 1012
#define IDC_EDIT_CONFIG 1013
#define IDC_BROWSE_CONFIG 1014
#define IDC_MODE 1015
#define IDC_START_TEST 1019
#define IDC_SCRIPT 1020
#define IDC_BROWSE_SCRIPT 1021
#define IDC_EDIT_SCRIPT 1022
#define IDC_START_SCRIPT 1023
#define IDC_CLEAR_LOG 1024
#define IDC_CLEAR_RESULTS 1025
#define IDC_CLEAR_BREAK_POINTS 1026

#pragma once
// Resource numbers of Brimvault_updater, shared by its own resources, its language modules
// and the C++ code. The message numbers are fixed: language modules supply the same ones.

// The details window.
#define IDD_MAIN 100

#define IDC_LPROGRESS 1001
#define IDC_LPOURCENT 1002
#define IDC_LSTATE 1003
#define IDC_LTIMELEFT 1004
#define IDC_GBDETAILS 1005
#define IDC_LACTUALVER 1006
#define IDC_LNEWVER 1007
#define IDC_LAUTHOR 1008
#define IDC_LWEBPAGE 1009
#define IDC_LMAIL 1010
#define IDC_LSIZEDOWN 1011
#define IDC_LABEL1 1012
#define IDC_GBINFOS 1013
#define IDC_REINFOVERSION 1014
#define IDC_BTSTARTSTOP 1015
#define IDC_BTQUIT 1016
#define IDC_PROGRESSBAR 1017

// Messages.
#define IDS_APP_RUNNING_ASK 65264
#define IDS_APP_RUNNING_ERROR 65265
#define IDS_UPDATE_DONE_BOX 65280
#define IDS_ACTUAL_VERSION 65281
#define IDS_UPDATING 65282
#define IDS_UPDATE_DONE 65283
#define IDS_TIME_LEFT 65284
#define IDS_TIME_LEFT_ZERO 65285
#define IDS_RESTART 65286
#define IDS_DOWNLOADING 65287
#define IDS_DOWNLOAD_CANCELLED 65288
#define IDS_NOT_CONNECTED 65289
#define IDS_STOP 65290
#define IDS_NEW_VERSION 65291
#define IDS_AUTHOR 65292
#define IDS_UP_TO_DATE 65293
#define IDS_SIZE 65294
#define IDS_UNKNOWN_ERROR 65295
#define IDS_PRODUCT_NAME 65307
#define IDS_UPDATE 65308
#define IDS_CHECKING_FILE 65309
#define IDS_FILE_DAMAGED 65310
#define IDS_CANNOT_UPDATE 65311

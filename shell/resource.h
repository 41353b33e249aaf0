#pragma once
// Resource numbers of Brimvault's window. Control names follow the window's own names
// (prefix of the control kind), so tests and handlers can refer to them by name.

#define IDI_BRIMVAULT 1
#define IDR_MANIFEST 1
#define IDR_POPUPS 200
#define IDB_PICTURE 201

#define IDD_MAIN 100
#define IDD_TAB_SAVE 101
#define IDD_TAB_RESTORE 102
#define IDD_TAB_SETTINGS 103
#define IDD_WAIT 104
#define IDD_STATUS 105

#define IDC_PageControl 1000

// tsSave
#define IDC_gbDirToSave 1001
#define IDC_lbDirForSave 1002
#define IDC_eDirForAddToSaveList 1003
#define IDC_btSelectDirForSave 1004
#define IDC_btReplaceDir 1005
#define IDC_btAddDir 1006
#define IDC_btDelDir 1007
#define IDC_btDelDirDoesntExist 1008
#define IDC_gbKeyToSave 1009
#define IDC_lbKeyForSave 1010
#define IDC_eKeyForAddToSaveList 1011
#define IDC_btReplaceKey 1012
#define IDC_btAddKey 1013
#define IDC_btDelKey 1014
#define IDC_btDelKeyDoesntExist 1015
#define IDC_Label1 1016
#define IDC_eDirDestinationSave 1017
#define IDC_eSelectDestinationSave 1018
#define IDC_Label3 1019
#define IDC_eNameForSave 1020
#define IDC_btMakeSave 1021

// tsRestore
#define IDC_gbWhereSave 1030
#define IDC_eDirWhereSave 1031
#define IDC_btSelectWhereSave 1032
#define IDC_gbListSave 1033
#define IDC_lbSaveFound 1034
#define IDC_gbSettingsRestore 1035
#define IDC_cbCleanDirBeforeRestore 1036
#define IDC_cbEraseFileOnRestore 1037
#define IDC_cbCleanKeyBeforeRestore 1038
#define IDC_cbEraseKeyOnRestore 1039
#define IDC_btRestoreSave 1040
#define IDC_btVerifySave 1041

// tsSettings
#define IDC_gbSkin 1050
#define IDC_Label2 1051
#define IDC_cbSkinSelected 1052
#define IDC_gbSettingsSave 1053
#define IDC_Label4 1054
#define IDC_seCompressLevel 1055
#define IDC_seCompressLevelSpin 1056
#define IDC_gbUpdateProgram 1057
#define IDC_cbCheckUpdate 1058
#define IDC_btCheckUpdate 1059
#define IDC_gbDivers 1060
#define IDC_cbUseCorbeille 1061
#define IDC_Image1 1062
#define IDC_lVersion 1063
#define IDC_lLink 1064
#define IDC_lCopy 1065
#define IDC_cbVerifySave 1066
// Options tab: the exclusion patterns
#define IDC_gbExclude 1400
#define IDC_lbExcludeForSave 1401
#define IDC_eExcludeForSave 1402
#define IDC_btAddExclude 1403
#define IDC_btDelExclude 1404

// Options tab, retention of sets
#define IDC_gbKeep 1350
#define IDC_rbKeepAll 1351
#define IDC_rbKeepSome 1352
#define IDC_seKeepLast 1353
#define IDC_seKeepLastSpin 1354
#define IDC_lKeepLast 1355
#define IDC_cbKeepDaily 1356
#define IDC_seKeepDaily 1357
#define IDC_seKeepDailySpin 1358
#define IDC_lKeepDaily 1359
#define IDC_cbKeepWeekly 1360
#define IDC_seKeepWeekly 1361
#define IDC_seKeepWeeklySpin 1362
#define IDC_lKeepWeekly 1363
#define IDC_cbKeepMonthly 1364
#define IDC_seKeepMonthly 1365
#define IDC_seKeepMonthlySpin 1366
#define IDC_lKeepMonthly 1367

// Options tab: the language
#define IDC_lLanguage 1450
#define IDC_cbLanguage 1451

// Options tab: scheduled backups; Save tab: the line of the last unattended run
#define IDC_gbSchedule 2400
#define IDC_cbSchedule 2401
#define IDC_rbScheduleDaily 2402
#define IDC_eScheduleDailyTime 2403
#define IDC_rbScheduleWeekly 2404
#define IDC_cbScheduleMon 2405
#define IDC_cbScheduleTue 2406
#define IDC_cbScheduleWed 2407
#define IDC_cbScheduleThu 2408
#define IDC_cbScheduleFri 2409
#define IDC_cbScheduleSat 2410
#define IDC_cbScheduleSun 2411
#define IDC_lScheduleWeeklyAt 2412
#define IDC_eScheduleWeeklyTime 2413
#define IDC_rbScheduleLogon 2414
#define IDC_cbScheduleCatchUp 2415
#define IDC_btScheduleApply 2416
#define IDC_lScheduleNext 2417
#define IDC_lLastRun 2418
#define IDC_lLastRunLog 2419

// Overlay panels
#define IDC_pWait 1070
#define IDC_Label7 1071
#define IDC_pStatus 1072
#define IDC_lWait 1073
#define IDC_lStatus 1074
#define IDC_pbStatus 1075
#define IDC_Label5 1076
#define IDC_pbStatusTotal 1077
#define IDC_btCancel 1078

// Tab sheets (child windows of the page control)
#define IDC_tsSave 1090
#define IDC_tsRestore 1091
#define IDC_tsSettings 1092

// Popup menu lines
#define IDM_pmmiDelDir 1101
#define IDM_pmmiDelAllDir 1102
#define IDM_pmmiDelKey 1103
#define IDM_pmmiDelAllKey 1104
#define IDM_pmmiSaveRefresh 1105
#define IDM_pmmiDelSelectedSave 1106
#define IDM_pmmiDelAllSave 1107
#define IDM_pmmiVerifySave 1108

// The browse window of a set (restoring picked files), and its button and menu line on the
// Restore tab.
#define IDD_BROWSE 110
#define IDC_lBrowseFilter 1300
#define IDC_eBrowseFilter 1301
#define IDC_tvBrowse 1302
#define IDC_gbBrowseWhere 1303
#define IDC_rbBrowseOrigin 1304
#define IDC_rbBrowseOther 1305
#define IDC_eBrowseTarget 1306
#define IDC_btBrowseTarget 1307
#define IDC_gbBrowseExisting 1308
#define IDC_rbBrowseKeepBoth 1309
#define IDC_rbBrowseSkip 1310
#define IDC_rbBrowseReplace 1311
#define IDC_lBrowseNote 1312
#define IDC_btBrowseRestore 1313
#define IDC_btBrowseSave 1314
#define IDM_pmmiBrowseSave 1315

// Options tab, "Limite de fichiers par dossier" (2500-2519).
#define IDC_gbMaxFiles 2500
#define IDC_lMaxFiles 2501
#define IDC_seMaxFiles 2502
#define IDC_seMaxFilesSpin 2503

// Options tab, "Chiffrement" (2300-2349), and the password window.
#define IDC_gbEncrypt 2300
#define IDC_cbEncrypt 2301
#define IDC_lPassword 2302
#define IDC_ePassword 2303
#define IDC_lPasswordAgain 2304
#define IDC_ePasswordAgain 2305
#define IDC_cbRememberPassword 2306
#define IDD_PASSWORD 2320
#define IDC_lPasswordWhy 2321
#define IDC_lPasswordAsk 2322
#define IDC_ePasswordAsk 2323
#define IDC_lPasswordAskAgain 2324
#define IDC_ePasswordAskAgain 2325
#define IDC_lPasswordWrong 2326

// Options tab, "Sauvegardes incrémentielles" (2350-2369).
#define IDC_gbIncremental 2350
#define IDC_cbIncremental 2351
#define IDC_lFullEvery 2352
#define IDC_seFullEvery 2353
#define IDC_seFullEverySpin 2354
#define IDC_lFullEveryAfter 2355

// Hints: the string resource of a control's hint is its number plus this offset.
#define IDS_HINT_OFFSET 20000

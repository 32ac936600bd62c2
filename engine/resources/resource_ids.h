/* Identifiers of the engine's own resources. Plain #defines: read by the resource compiler too. */
#ifndef VASK_ENGINE_RESOURCE_IDS_H
#define VASK_ENGINE_RESOURCE_IDS_H

/* Dialog templates. */
#define IDD_BUSY 103
#define IDD_LANGUAGE 107
#define IDD_MESSAGE_BOX 114
#define IDD_PROGRESS 1538
#define IDD_PATH 1539

/* Message box controls; the buttons' ids are the box's answers. */
#define IDC_BOX_TEXT 1005
#define IDC_BOX_FIRST 1
#define IDC_BOX_CANCEL 2
#define IDC_BOX_SECOND 3

/* Language dialog controls. */
#define IDC_LANG_PROMPT 1001
#define IDC_LANG_LIST 1004
#define IDC_LANG_MULTI_LIST 1005

/* Busy dialog: its one line of text. */
#define IDC_BUSY_TEXT 1005

/* Path dialog controls. */
#define IDC_PATH_EDIT 1000
#define IDC_PATH_PROMPT 1001
#define IDC_PATH_LABEL 1002
#define IDC_PATH_NOTE 1003

/* Progress dialog controls; its Cancel button is IDCANCEL (2). 3830 only marks where the bar is
   painted. */
#define IDC_PROGRESS_TEXT 3829
#define IDC_PROGRESS_BAR 3830

/* 16 x 16 bitmaps of the directory and drive browser: drive bitmaps are numbered by the drive type
   GetDriveTypeA reports, folder bitmaps by the folder list's item type. Pure blue is transparent. */
#define IDB_DRIVE_REMOVABLE 2
#define IDB_DRIVE_FIXED 3
#define IDB_DRIVE_NETWORK 4
#define IDB_DRIVE_CDROM 5
#define IDB_DRIVE_RAM 6
#define IDB_FOLDER_SUBFOLDER 10
#define IDB_FOLDER_ANCESTOR 11
#define IDB_FOLDER_CURRENT 12

#endif

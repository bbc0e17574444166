// The numbers that identify the program's dialogs, controls, strings and commands. Controls
// are created with these numbers, looked up by them, and the command table binds handlers
// to them.
#pragma once

namespace shrinkwell::app {

// Dialog templates, string, icon.
inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDS_ABOUT_MENU = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_APP_ICON = 128;

// Commands that reach a dialog without a control of their own.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_SYS_ABOUT = 0x0010;
inline constexpr int ID_SYS_OPTIONS = 0x0020;
inline constexpr int ID_HELP = 0xE146;

// Controls of the main dialog (the about box's link shares 1010).
inline constexpr int IDC_START = 1000;
inline constexpr int IDC_LOG = 1001;
inline constexpr int IDC_FOLDER = 1002;
inline constexpr int IDC_EXTENSIONS = 1003;
inline constexpr int IDC_SCALE = 1004;
inline constexpr int IDC_SIDE_THRESHOLD = 1005;
inline constexpr int IDC_OVERWRITE = 1006;
inline constexpr int IDC_FOLDER_TREE = 1007;
inline constexpr int IDC_RECURSIVE = 1008;
inline constexpr int IDC_SITE_LINK = 1010;
inline constexpr int IDC_EXIT = 1011;
inline constexpr int IDC_STOP = 1012;
inline constexpr int IDC_FILE_LIST = 1013;
inline constexpr int IDC_SAVED = 1014;
// The button beside a run's summary that brings the log back into view.
inline constexpr int IDC_VIEW_LOG = 1015;
// The button beside the summary of a run with the Trash that undoes it.
inline constexpr int IDC_UNDO = 1016;
// The bottom row's button that opens the options (as Alt+O and the context menu do).
inline constexpr int IDC_OPTIONS = 1017;
// Beside 转换: the same run with nothing written (the command line's --dry-run).
inline constexpr int IDC_DRY_RUN = 1018;
// Left of 选项(O)…: the look before the run at the photo chosen in the file list.
inline constexpr int IDC_PREVIEW = 1019;

}  // namespace shrinkwell::app
